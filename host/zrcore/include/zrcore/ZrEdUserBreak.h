#pragma once
// The editor's user break: whether the user has asked to stop what runs (in
// the editor: Escape). Reached as service number 5 when the host offers it:
//   auto* service = ZrEdUserBreakService::cast(zrrxGetService(ZrEdUserBreakService::kServiceNumber));
// Any thread may ask, as often as it likes; asking is cheap.
#include <zrbase/ZrRxObject.h>

class ZrEdUserBreakService : public ZrRxObject {
public:
    ZRRX_DECLARE_MEMBERS(ZrEdUserBreakService);
    enum { kServiceNumber = 5 };

    // True from the user's break on, until the host has ended what ran.
    virtual bool userBreak() = 0;
};
