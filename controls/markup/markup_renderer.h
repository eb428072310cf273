// The markup renderer: lays a markup text out once (markup_layout.h), then measures it, tells
// what lies under a point and paints it with the paint inputs of the moment, so that one layout
// paints every hover and focus state; keeps a layout between paints and mouse moves
// (markup_layout_cache.h); gives a text's plain form (markup_text.h).
//
// The header other folders include from controls/markup/. The headers it gathers are public with
// it, as its users hold and pass what they declare; the layout pass, tag reader, colour names and
// drawing helpers stay private, and no public header includes them (cmake/HouseRules.cmake
// follows includes through headers to check it).
#pragma once

#include "controls/markup/markup_layout.h"
#include "controls/markup/markup_layout_cache.h"
#include "controls/markup/markup_text.h"
