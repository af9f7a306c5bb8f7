#pragma once

#include <string>
#include <string_view>

// The scale an X desktop asks of its programs: its Xft.dpi over 96, from the resources xrdb
// keeps in the root window's RESOURCE_MANAGER ("name:\tvalue" lines). GTK, Qt and the browsers
// scale by the same. 1 where Xft.dpi is not there; where it is there but is not a number, NaN,
// which windowScale.h's rule ignores. `source` names the setting for that rule's line.
struct XDesktopScale {
    double scale = 1;
    std::string source;
};
XDesktopScale ofScaleOfXResources(std::string_view resources);
