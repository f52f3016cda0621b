#pragma once
// The runs of the suite's sales program (\dl\dl of the program folder) from the data-entry, the
// retail-link and the planning menus: delivery notes, received and issued orders, offers. The
// hand-over keys of master.job are cleared before the first and after the last run, on every
// path; the loop offers another run after each good one.
void LaunchDeliveryNotes();
void LaunchReceivedOrders();
void LaunchIssuedOrders();
void LaunchOffers();

// Puts the four into the routine table.
void InstallSalesProgramCalls();
