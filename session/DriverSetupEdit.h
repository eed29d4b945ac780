// Changing the "DriverSetup" item of an IVI option string: the session open
// path adds settings (such as "Language") to what the caller passed.
//
// mergeDriverSetup appends a driver-setup text to the item: an empty text
// changes nothing; without an item the option string gains
// ",DriverSetup=<text>" (no "," when it is empty); an existing value gains
// ";<text>". The result must parse under the driver-setup grammar with
// every tag at most once; otherwise the status becomes 0xBFFA004A with the
// parser's reason as a nested error and the option string is returned
// unchanged.
//
// setDriverSetupTag sets one tag. A driver setup that names instruments is
// split into groups: each "ResourceName:<name>" entry starts the group of
// that instrument, and the tag is set in every group (replacing its value
// there, or appended at the group's end). Entries before the first
// "ResourceName" of such a setup belong to no instrument: 0xBFFA8CF0
// "kSidlNoResourceName". A name given twice (without regard to case):
// 0xBFFA8CF0 "kSidlRepeatedResourceName". A setup without "ResourceName" is
// one group. Malformed entries fail as the parser does (0xBFFA004C).
// Both take the status last and do nothing when it holds an error.
#pragma once

#include <string>
#include <string_view>

#include "errors/Status.h"

namespace hsdig {

std::string mergeDriverSetup(std::string_view optionString, std::string_view text, Status& status);

std::string setDriverSetupTag(std::string_view optionString, std::string_view tag,
                              std::string_view value, Status& status);

}  // namespace hsdig
