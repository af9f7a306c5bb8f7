#pragma once

#include <string_view>

// Device pixels per unit that an X desktop asks of its programs: its Xft.dpi over 96, from the
// resources xrdb keeps in the root window's RESOURCE_MANAGER ("name:\tvalue" lines). GTK, Qt
// and the browsers scale by the same. 1 when Xft.dpi is not there or not a positive number.
double ofScaleOfXResources(std::string_view resources);
