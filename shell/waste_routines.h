#pragma once
// The waste chain's stages, put into the routine table at start.
void InstallWasteRoutines();
