#include "decomposition.h"

#include "reporttext.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gini {

Decomposer::Decomposer(std::vector<std::string> names, Handler handler)
    : m_names(std::move(names))
    , m_last(m_names.size())
    , m_handler(std::move(handler))
{
}

void Decomposer::Add(const ReportYear& year)
{
    const auto part = index(year.series);
    if (!part)
        return;
    if (m_last[*part] && m_direction == 0 && *m_last[*part] != year.year)
        m_direction = year.year > *m_last[*part] ? 1 : -1;
    m_last[*part] = year.year;
    Pending& pending = m_pending[year.year];
    if (pending.parts.empty()) {
        pending.label = year.label;
        pending.parts.resize(m_names.size());
        pending.notes.resize(m_names.size());
        pending.seen.resize(m_names.size());
    }
    pending.seen[*part] = true;
    if (year.analysis)
        pending.parts[*part] = year.analysis->calendar;
    else
        pending.notes[*part] = year.note;
    release(false);
}

void Decomposer::Finish() { release(true); }

std::optional<std::size_t> Decomposer::index(std::string_view name) const
{
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found == m_names.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_names.begin());
}

bool Decomposer::settled(long long year, const Pending& pending) const
{
    for (std::size_t s = 0; s < m_names.size(); ++s) {
        if (pending.seen[s])
            continue;
        if (m_direction == 0 || !m_last[s] || (*m_last[s] - year) * m_direction <= 0)
            return false;
    }
    return true;
}

void Decomposer::release(bool atEnd)
{
    while (!m_pending.empty()) {
        const auto head = m_direction < 0 ? std::prev(m_pending.end()) : m_pending.begin();
        if (!atEnd && !settled(head->first, head->second))
            return;
        handOn(head->first, head->second);
        m_pending.erase(head);
    }
}

void Decomposer::handOn(long long year, const Pending& pending)
{
    Year out;
    out.year = year;
    out.label = pending.label;
    std::vector<MonthValues> parts;
    for (std::size_t s = 0; s < m_names.size(); ++s) {
        if (pending.parts[s]) {
            parts.push_back(*pending.parts[s]);
            continue;
        }
        const std::string why = pending.seen[s] ? pending.notes[s] : std::string("no values");
        out.note += (out.note.empty() ? "" : "; ") + m_names[s] + ": " + why;
    }
    if (out.note.empty()) {
        out.result = Decompose(parts);
        for (const MonthValues& part : parts)
            out.partTotals.push_back(std::accumulate(part.begin(), part.end(), 0.0));
        out.parts = std::move(parts);
    }
    m_handler(out);
}

namespace {

    // The fewest decimal places, up to 9, in which every value of the year is written exactly, as
    // the figures of a file are: none for values that are no such figures (computed ones). A
    // figure of d places read as a double is its integer of units within a few ulps, so 1e-15 of
    // it; past 1e13 units that says nothing.
    std::optional<int> decimalPlaces(const std::vector<MonthValues>& parts)
    {
        double scale = 1;
        for (int places = 0; places <= 9; ++places, scale *= 10) {
            bool fits = true;
            for (const MonthValues& part : parts) {
                for (const double value : part) {
                    const double units = std::abs(value * scale);
                    if (!(units <= 1e13))
                        return std::nullopt;
                    fits = fits && std::abs(units - std::round(units)) <= units * 1e-15;
                }
            }
            if (fits)
                return places;
        }
        return std::nullopt;
    }

} // namespace

TotalAmongParts::TotalAmongParts(std::size_t parts)
    : m_matches(parts, parts >= 3)
    , m_rounded(parts, false)
{
}

// A part matches a month when it equals the sum of the others up to the error of adding doubles
// (1e-9 of the values), or within the rounding of the figures: each figure written with d decimal
// places is within half a unit of the last place of the value it stands for, and the parts of a
// total add up exactly before rounding, so a total of k parts printed beside them lies within
// (k + 1) / 2 units of their sum (a statistics office's "totals may not add up"). The allowance
// holds only where the part is large against it, ten times it on the year's average, so that a few
// small counts do not match by chance.
void TotalAmongParts::Add(std::string_view label, const std::vector<MonthValues>& parts)
{
    if (parts.size() != m_matches.size())
        return;
    bool zeros = true;
    for (const MonthValues& part : parts)
        zeros = zeros && std::all_of(part.begin(), part.end(), [](double v) { return v == 0; });
    if (zeros)
        return;
    ++m_years;
    if (m_first.empty())
        m_first = label;
    m_last = label;
    const std::optional<int> places = decimalPlaces(parts);
    const double allowance
        = places.has_value() ? 0.5 * static_cast<double>(parts.size()) * std::pow(10.0, -*places) : 0.0;
    for (std::size_t s = 0; s < parts.size(); ++s) {
        if (!m_matches[s])
            continue;
        double size = 0;
        for (const double value : parts[s])
            size += std::abs(value) / MonthsPerYear;
        const bool roundingHolds = places.has_value() && size >= 10 * allowance;
        for (int m = 0; m < MonthsPerYear && m_matches[s]; ++m) {
            double others = 0;
            double magnitude = std::abs(parts[s][m]);
            for (std::size_t o = 0; o < parts.size(); ++o) {
                if (o == s)
                    continue;
                others += parts[o][m];
                magnitude = std::max(magnitude, std::abs(parts[o][m]));
            }
            const double slack = 1e-9 * magnitude * static_cast<double>(parts.size());
            const double gap = std::abs(parts[s][m] - others);
            if (gap <= slack)
                continue;
            if (roundingHolds && gap <= allowance + slack)
                m_rounded[s] = true;
            else
                m_matches[s] = false;
        }
    }
}

std::vector<std::size_t> TotalAmongParts::Totals() const
{
    std::vector<std::size_t> totals;
    for (std::size_t s = 0; s < m_matches.size() && m_years > 0; ++s) {
        if (m_matches[s])
            totals.push_back(s);
    }
    return totals;
}

namespace {

    std::string_view decompositionNote(Decomposition::State state)
    {
        switch (state) {
        case Decomposition::State::Defined:
            return "";
        case Decomposition::State::ZeroTotal:
            return "total is 0";
        case Decomposition::State::FlatTotal:
            return "the total has no seasonality to split (its Gini is 0)";
        case Decomposition::State::OutOfRange:
            return "a sum does not fit a double";
        }
        return "";
    }

    double totalOf(const Decomposition& result)
    {
        return std::accumulate(result.Total.begin(), result.Total.end(), 0.0);
    }

    // The total's share and correlation are 1 when the split is defined; its Gini also when the
    // total is flat.
    std::optional<double> totalOne(const Decomposition& result)
    {
        return result.state == Decomposition::State::Defined ? std::optional(1.0) : std::nullopt;
    }
    std::optional<double> totalGini(const Decomposition& result)
    {
        return result.state == Decomposition::State::Defined || result.state == Decomposition::State::FlatTotal
            ? std::optional(result.TotalGini)
            : std::nullopt;
    }

    // The table of one year for the terminal: the total, then each part.
    std::string table(const Decomposer::Year& year, const std::vector<std::string>& names)
    {
        std::size_t nameWidth = 6;
        for (const std::string& name : names)
            nameWidth = std::max(nameWidth, Printable(name).size());
        const auto left = [&](std::string text) {
            text.resize(std::max(text.size(), nameWidth), ' ');
            return text;
        };
        NumberBuffer buffer;
        const auto field = [&](std::optional<double> value) {
            std::string text(value && std::isfinite(*value) ? FixedDecimals(buffer, *value, 4) : "");
            return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
        };
        const auto totalField = [&](double value) {
            const std::string text(std::isfinite(value) ? TotalText(buffer, value) : "");
            return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
        };
        std::string text = "  " + year.label + ": the total and its parts\n";
        if (!year.result) {
            text += "  not analysed: " + Printable(year.note) + "\n";
            return text;
        }
        const Decomposition& result = *year.result;
        text += "  " + left("series") + "     total     share      gini    correl       rme\n";
        text += "  " + left("total") + totalField(totalOf(result)) + field(totalOne(result)) + field(totalGini(result))
            + "\n";
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += "  " + left(Printable(names[k])) + totalField(year.partTotals[k]) + field(part.Share)
                + field(part.Gini) + field(part.Correlation) + field(part.MarginalEffect) + "\n";
        }
        if (result.state != Decomposition::State::Defined)
            text += "  " + std::string(decompositionNote(result.state)) + "\n";
        return text;
    }

    std::string csvRows(const Decomposer::Year& year, const std::vector<std::string>& names)
    {
        std::string text = "," + year.label + ",total,";
        if (!year.result)
            return text + ",,,,," + CsvField(year.note) + "\r\n";
        const Decomposition& result = *year.result;
        text += OptionalNumber(totalOf(result), "") + ',' + OptionalNumber(totalOne(result), "") + ','
            + OptionalNumber(totalGini(result), "") + ',' + OptionalNumber(totalOne(result), "") + ",,"
            + CsvField(decompositionNote(result.state)) + "\r\n";
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += CsvField(names[k]) + ',' + year.label + ",part," + OptionalNumber(year.partTotals[k], "") + ','
                + OptionalNumber(part.Share, "") + ',' + OptionalNumber(part.Gini, "") + ','
                + OptionalNumber(part.Correlation, "") + ',' + OptionalNumber(part.MarginalEffect, "") + ",\r\n";
        }
        return text;
    }

    std::string jsonLines(const Decomposer::Year& year, const std::vector<std::string>& names)
    {
        const auto line = [&](std::string_view series, std::string_view component, std::optional<double> total,
                              std::optional<double> share, std::optional<double> gini,
                              std::optional<double> correlation, std::optional<double> rme, std::string_view note) {
            return "{\"series\":" + (series.empty() ? std::string("null") : JsonString(series))
                + ",\"year\":" + JsonString(year.label) + ",\"component\":\"" + std::string(component) + "\",\"total\":"
                + OptionalNumber(total, "null") + ",\"share\":" + OptionalNumber(share, "null") + ",\"gini\":"
                + OptionalNumber(gini, "null") + ",\"correlation\":" + OptionalNumber(correlation, "null")
                + ",\"rme\":" + OptionalNumber(rme, "null") + ",\"note\":" + JsonString(note) + "}\n";
        };
        if (!year.result)
            return line({}, "total", {}, {}, {}, {}, {}, year.note);
        const Decomposition& result = *year.result;
        std::string text = line({}, "total", totalOf(result), totalOne(result), totalGini(result), totalOne(result), {},
            decompositionNote(result.state));
        for (std::size_t k = 0; k < result.Parts.size(); ++k) {
            const PartEffect& part = result.Parts[k];
            text += line(
                names[k], "part", year.partTotals[k], part.Share, part.Gini, part.Correlation, part.MarginalEffect, "");
        }
        return text;
    }

} // namespace

DecompositionWriter::DecompositionWriter(BlockOutput& out, std::vector<std::string> names, DecompositionFormat format)
    : m_out(out)
    , m_names(std::move(names))
    , m_format(format)
    , m_decomposer(m_names, [this](const Decomposer::Year& year) { write(year); })
{
}

void DecompositionWriter::Open(const ReportInput&)
{
    if (m_format == DecompositionFormat::Csv)
        m_out.Append("series,year,component,total,share,gini,correlation,rme,note\r\n");
}

void DecompositionWriter::Year(const ReportYear& year) { m_decomposer.Add(year); }

bool DecompositionWriter::Finish(bool complete, std::string&)
{
    if (complete)
        m_decomposer.Finish();
    return true;
}

void DecompositionWriter::write(const Decomposer::Year& year)
{
    switch (m_format) {
    case DecompositionFormat::Table:
        m_out.Append(table(year, m_names) + "\n");
        break;
    case DecompositionFormat::Pages:
        m_out.Append(table(year, m_names) + "\f\n");
        break;
    case DecompositionFormat::Csv:
        m_out.Append(csvRows(year, m_names));
        break;
    case DecompositionFormat::Json:
        m_out.Append(jsonLines(year, m_names));
        break;
    }
    m_out.YearDone();
}

} // namespace gini
