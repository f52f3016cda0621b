#pragma once
// One check of the process-number watches (the main form's and the backup console's, which
// share the count of misses gSessionPinMisses): the first two changes of this user's PIN are
// missed, the third means the session is lost; the count starts again after a loss and after a
// check without a change. A read of the table that fails counts as a change; it never throws.
enum class tPinCheck { Same, Missed, Lost };
tPinCheck CheckSessionPin();
