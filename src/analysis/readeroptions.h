#pragma once

#include "yearstream.h"

#include <string>
#include <string_view>
#include <vector>

namespace gini {

// The readers' options, parsed and checked in one place for gini-report's command line and the
// Python and R bindings, so that a value one of them takes the others take too, with the same
// message for one they refuse.

// The options SetReaderOption takes, by the command line's names without their dashes, in the
// order gini-report --help lists them.
const std::vector<std::string_view>& ReaderOptionNames();

// One option into `settings`: `name` as the command line spells it ("max-gap-years"; a binding's
// keyword "max_gap_years" is the same option), `text` its value as it would stand on the command
// line. A flag (decimal-comma) takes an empty text. series and id-columns take a list of names as
// a CSV record and add them to those given before; every other option given again replaces its
// value. False with `problem` naming the option and what to give, in the command line's words.
// The checks no single option makes are CheckInputOptions', once every option is set.
bool SetReaderOption(InputSettings& settings, std::string_view name, std::string_view text, std::string& problem);

// A count or a month as every option takes it: digits only ("01" is January), never a sign, a
// blank or a fraction. False for anything else.
bool DigitsValue(std::string_view text, long long& value);

// Names as a CSV record: separated by commas, a name holding a comma in quotes, a quote inside
// quotes doubled. False for an empty name or an unclosed quote.
bool SplitNames(std::string_view text, std::vector<std::string>& names);
// The record SplitNames reads back as `names`.
std::string JoinNames(const std::vector<std::string>& names);

} // namespace gini
