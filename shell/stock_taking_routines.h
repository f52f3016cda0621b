#pragma once
// Puts the stock-taking menu behind the main-form button SKINV.
void InstallStockTakingRoutines();
