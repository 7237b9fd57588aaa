#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gini {

// How a file is read, as the readers settle it: every decision with what settled it (the file's
// evidence or an option), and the options that state each decision, so that one command line
// reproduces the reading without any guess. The readers fill it in when InputOptions::Plan
// points at one; gini-report --explain prints it and Python's sniff() returns its options.
struct ReadingPlan {
    struct Decision {
        std::string What; // "layout", "delimiter", "numbers", ...
        std::string Settled; // what was decided and by what
    };
    std::vector<Decision> Decisions; // in the order they were made
    // The options that state the plan, by the command line's names without their dashes
    // ("input", "dated"); an option given twice is kept once, with the last value.
    std::vector<std::pair<std::string, std::string>> Options;
    std::vector<std::string> IdColumns; // a long file's, as the names are (Options joins them)
    std::vector<std::string> Notices; // what the readers said of the file while reading it

    // A decision made again (a file given by name is read twice) replaces the one before.
    void Decide(const std::string& what, const std::string& settled);
    void State(const std::string& option, const std::string& value);
};

} // namespace gini
