/*
 * Parses the readers' options from their command-line text into InputSettings, one name and value
 * at a time. SetReaderOption maps each name onto a field, checks the value, and on refusal writes
 * a message in the command line's words. SplitNames and JoinNames read and write a list of names
 * as a CSV record. DigitsValue reads the plain counts that skip, season-start, max-gap-years and
 * min-days take. Some options store their value before or despite the check (date-column, skip,
 * date-format, value-column), so only `problem` tells whether a value was taken.
 */
#include "readeroptions.h"

#include "csvfields.h"
#include "dates.h"
#include "yearcount.h"

#include <algorithm>

namespace gini {
namespace {

    // Puts the text between double quotes for a message, leaving its own characters as they are.
    std::string quoted(std::string_view text)
    {
        std::string out;
        out.reserve(text.size() + 2);
        out.append(1, '"').append(text).append(1, '"');
        return out;
    }

    // The marks between thousands a value may name, the blanks among them (a no-break space and a
    // narrow one, as a spreadsheet copies them) all read as a space.
    bool thousandsMark(std::string_view text, std::optional<char>& mark)
    {
        // Each spelling is matched as a whole string, so the UTF-8 no-break and narrow spaces
        // count only as their complete byte sequences; on false `mark` is left untouched.
        if (text == "none")
            mark = NumberFormat::NoGrouping;
        else if (text == "." || text == "," || text == "'")
            mark = text[0];
        else if (text == " " || text == "\u00a0" || text == "\u202f")
            mark = ' ';
        else
            return false;
        return true;
    }

} // namespace

const std::vector<std::string_view>& ReaderOptionNames()
{
    // Built once on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const std::vector<std::string_view> names { "years", "input", "date-column", "series", "decimal-comma",
        "decimal", "thousands", "encoding", "skip", "date-format", "season-start", "max-gap-years", "aggregate",
        "min-days", "id-columns", "value-column" };
    return names;
}

// Appends to `names` without clearing it, so a list given twice adds to the first; on failure the
// names read before the fault stay appended. `"a,b",c` gives a,b and c; characters after a closing
// quote join the same name (`"a"b` gives ab), and a quote inside an unquoted name is kept as a
// character.
bool SplitNames(std::string_view text, std::vector<std::string>& names)
{
    std::string name;
    bool quotedName = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quotedName) {
            // Inside quotes a doubled quote adds one quote and skips the second.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                name += text[++i];
            else if (c == '"')
                quotedName = false;
            else
                name += c;
        } else if (c == '"' && name.empty() && !wasQuoted) {
            // An opening quote counts only at the start of a name, and only once per name.
            quotedName = wasQuoted = true;
        } else if (c == ',') {
            if (name.empty())
                return false;
            names.push_back(std::move(name));
            name.clear();
            wasQuoted = false;
        } else {
            name += c;
        }
    }
    // An unclosed quote, an empty last name (a trailing comma) or an empty text refuses the whole
    // list.
    if (quotedName || name.empty())
        return false;
    names.push_back(std::move(name));
    return true;
}

// At most 18 digits, so value * 10 + digit stays below the long long limit (about 9.22e18);
// `value` is written only once every check has passed.
bool DigitsValue(std::string_view text, long long& value)
{
    if (text.empty() || text.size() > 18
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return true;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string record;
    for (const std::string& name : names) {
        if (!record.empty())
            record += ',';
        // Only a name holding a comma or a quote is quoted, its quotes doubled: a"b becomes
        // "a""b", which SplitNames reads back as a"b.
        if (name.find_first_of(",\"") == std::string::npos) {
            record += name;
            continue;
        }
        record += '"';
        for (const char c : name)
            record += c == '"' ? std::string("\"\"") : std::string(1, c);
        record += '"';
    }
    return record;
}

// The result is problem.empty(), and `problem` is only ever assigned here, so it must come in
// empty.
bool SetReaderOption(InputSettings& settings, std::string_view name, std::string_view text, std::string& problem)
{
    std::string option(name);
    // A binding's keyword such as max_gap_years becomes max-gap-years, and every message below
    // names the dashed form.
    std::replace(option.begin(), option.end(), '_', '-');
    InputOptions& input = settings.options;
    long long number = 0;
    // Computed once for every option; only skip, season-start, max-gap-years and min-days use it.
    const bool digits = DigitsValue(text, number);
    const std::string prefix = "--" + option + ": ";
    // YearCountFromAnswer takes whatever the text begins with, so years never sets a problem here.
    if (option == "years") {
        // Read as the window reads its years question: the number it begins with.
        settings.YearCount = YearCountFromAnswer(text);
    } else if (option == "input") {
        InputKind kind;
        if (!InputKindFromName(std::string(text), kind))
            problem
                = prefix + quoted(text) + " is not a layout; give plain, dated, table, long, sdmx, eurostat or wide";
        else
            settings.kind = kind;
    } else if (option == "date-column") {
        // Stored even when empty, so a refused value still replaces the one before.
        input.DateColumn = text;
        if (text.empty())
            problem = prefix + "give the name of the column that holds the dates";
    } else if (option == "series") {
        if (!SplitNames(text, input.Series))
            problem = prefix + quoted(text)
                + " is not a list of names; give names separated by commas, none of them empty, a name with a "
                  "comma in double quotes";
    } else if (option == "decimal-comma") {
        // The flag is set even when a value was wrongly given along with it.
        input.DecimalComma = true;
        if (!text.empty())
            problem = prefix + "takes no value, not " + quoted(text);
    } else if (option == "decimal") {
        if (text != "." && text != ",")
            problem = prefix + quoted(text) + " is not a decimal mark; give . or ,";
        else
            input.Decimal = text[0];
    } else if (option == "thousands") {
        if (!thousandsMark(text, input.Thousands))
            problem = prefix + quoted(text) + " is not a mark between thousands; give . , ' ' \"'\" or none";
    } else if (option == "encoding") {
        const std::optional<InputFile::Encoding> encoding = InputFile::Encoding::Named(text);
        if (!encoding)
            problem = prefix + quoted(text)
                + " is not an encoding iconv converts; give its name as iconv --list has it (utf-8, windows-1252, "
                  "shift_jis, gb18030, ...)";
        else
            input.Encoding = *encoding;
    } else if (option == "skip") {
        // SkipStated tells a stated 0 from no --skip at all. Both fields are set before the check,
        // so non-digits leave SkipStated true and SkipLines 0.
        input.SkipStated = true;
        input.SkipLines = number;
        if (!digits)
            problem = prefix + quoted(text) + " is not a number of lines; give 0 or more";
    } else if (option == "date-format") {
        input.DateFormat = text;
        std::string why;
        if (!CheckDateFormat(input.DateFormat, why))
            problem = prefix + why;
    } else if (option == "season-start") {
        // "01" is accepted as January; 0 and 13 are refused.
        if (!digits || number < 1 || number > MonthsPerYear)
            problem = prefix + quoted(text) + " is not a month; give a number from 1 to 12";
        else
            input.SeasonStart = static_cast<int>(number);
    } else if (option == "max-gap-years") {
        // The upper bound keeps the cast to int in range.
        if (!digits || number > 1'000'000'000)
            problem = prefix + quoted(text) + " is not a number of years; give 0 or more";
        else
            input.MaxGapYears = static_cast<int>(number);
    } else if (option == "aggregate") {
        if (!AggregationFromName(std::string(text), input.Aggregate))
            problem = prefix + quoted(text) + " is not a way to build a month; give sum or mean";
    } else if (option == "min-days") {
        // 0 stands for refusal: "31" is taken, while "0", "32" and "x" all give 0 and the message.
        input.MinDays = digits && number >= 1 && number <= 31 ? static_cast<int>(number) : 0;
        if (input.MinDays == 0)
            problem = prefix + quoted(text) + " is not a number of days; give 1 to 31";
    } else if (option == "id-columns") {
        // Like series, the names are appended to those already given.
        if (!SplitNames(text, input.IdColumns))
            problem = prefix + "give the columns' names separated by commas, none of them empty";
    } else if (option == "value-column") {
        input.ValueColumn = text;
        if (text.empty())
            problem = prefix + "give the name of the column that holds the values";
    } else {
        // The name is quoted as it was given, underscores included.
        problem = quoted(name) + " is not an option of the readers";
    }
    return problem.empty();
}

} // namespace gini
