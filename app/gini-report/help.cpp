#include "help.h"

namespace gini {

const char* const ReportHelp = R"(Measures the seasonality of a monthly series by the Gini coefficient.

For every year of FILE it prints the three report screens of the Gini Coefficient
window: the months ranked in ascending order of their values, the cumulative
percentage shares of the ranked months, and the year's Gini coefficient. Each
screen is followed by a line holding only a form feed, so the output prints as
one page a screen.

The data file holds the monthly values of consecutive years, twelve for each
year, January to December, years one after another, and nothing else: no header,
no year numbers, no month names. Values are plain decimal numbers (digits, a minus
sign in front of a negative value, a period before the decimals) separated by
commas or line ends; blanks and tabs around a value and empty lines are ignored,
but a blank inside a value is an error. For example, one year a line:

  112,118,132,129,121,135,148,148,136,119,104,118
  115,126,141,135,125,149,170,170,158,133,114,140

Other layouts (--input, or taken from the first non-blank line: a line without a
letter starts a plain file; a tab-separated header beginning "...\TIME_PERIOD" a
Eurostat file; a header naming TIME_PERIOD and OBS_VALUE SDMX-CSV; a header
whose columns are months of a year a wide file; a header naming months a table;
a header over rows that repeat a date for other names (a text column, a date
column, columns of numbers) a long file; any other header a dated file):

  dated   A header, then one row a month: a date column (the first, or
          --date-column NAME) and one column a series, named by its header.
          Fields are separated by commas, semicolons or tabs (whichever the
          header holds most of) and may be quoted as in RFC 4180. Dates:
          YYYY-MM, YYYY-MM-DD, an ISO date-time (day and time ignored),
          YYYY/MM, YYYY/MM/DD, YYYYMM, YYYYMnn, YYYY-Mnn (2019-M01), 2019-1,
          2019.01, 01/2019, Jan 2019, 2019 Jan, 01.01.2019 (day first); month
          names also in German, French, Spanish, Italian, Dutch, Portuguese,
          Swedish, Norwegian, Danish, Finnish and Polish (März 2019, janv.
          2019). 1/2/2019, Jan-19 and day serials only with --date-format.
          Rows may come in any order (from a pipe: within about a year); years
          are reported oldest first; the same month twice is an error. Daily
          or weekly rows: --aggregate. Footnote rows below the data (Source: ..., * provisional)
          end it with a notice; an unnamed first column of row numbers (pandas,
          R) is left out.
  table   A header with a year column ("year", "Jahr", "année" and so on in
          the languages above, or the first column) and twelve
          month columns named Jan..Dec, January..December (any case, also in
          the languages above: Januar, janv., styczeń) or 1..12,
          in any order; one row a year. Several series: several tables one
          after another, each under its own header, or a "series" column.
  long    A header, then one row per series and month, in any column order:
          id columns naming the series (joined by " / "), a date column and a
          value column. Without --id-columns, --date-column and
          --value-column, the first row settles them when it is certain: one
          column of dates, one other of numbers.
  sdmx    SDMX-CSV (DATAFLOW, or STRUCTURE, STRUCTURE_ID and ACTION, first):
          the dimension columns before TIME_PERIOD other than FREQ name the
          series (or --id-columns), TIME_PERIOD holds the month, OBS_VALUE the
          value; OBS_FLAG and OBS_STATUS go into the year's note ("flags: p in
          MAR"); UNIT_MULT k reads the value times 10^k. Rows whose FREQ is not
          M are refused.
  eurostat  Eurostat's tab-separated files: a first column of comma-joined
          codes headed "unit,geo\TIME_PERIOD" naming each row's series, then one
          column a month (2019-01 or 2019M01, either order). Cells "805203 p"
          (value, flags), ": c" or ":" (missing); a decimal point, no grouping.
          Annual and quarterly columns among the months are left out.
  wide    Any other file wide by time: the columns before the first month
          name each row's series, then one column a month headed as a date
          (2019M01, 2019-01, 2019-M01, Jan 2020), or pandas' pivot_table with
          a line of years and a line of months. Cells as in a dated file;
          columns of years or quarters among the months are left out.

Which options each layout takes; a plain file takes none of them, and an option
a layout has no use for is refused, naming it:

  --skip, --encoding, --series, --season-start, --max-gap-years
          every layout but plain
  --decimal, --thousands, --decimal-comma
          every layout but plain and eurostat
  --date-column, --date-format, --aggregate, --min-days
          dated and long
  --id-columns
          long and sdmx
  --value-column
          long

A eurostat file takes --decimal . alone, the mark it is written with; --skip 0
goes with every layout, and --decompose with every layout but plain.

Cells of these layouts: numbers, or exponents as R writes them (1e+05). In a
comma-separated file the decimal mark is a period. In a semicolon or tab file
the cells decide, never the delimiter: 14,5 or 1.234,5 shows a decimal comma
(then 1.240 is 1240), 0.356, 1.24 or 1,234.5 a decimal point (then 1,240 is
1240); a cell such as 101.235 or 1,240, which either mark reads, is refused
until a cell shows the mark (anywhere in a file given by name; in a pipe, above
it), naming --decimal and both readings, and a cell against the mark shown is
refused. --decimal, --decimal-comma and --thousands state the marks. --explain
prints how FILE is read and the options that state each decision.

An empty cell, NA, NaN, ".", "..", ":" or "-", alone or followed by a blank
and a flag (": c"), is a missing month. A column whose cells are text is left
out with a notice. UTF-8 or, with its byte-order mark, UTF-16 (Excel's Unicode
text); --encoding NAME for any other that iconv converts (windows-1252,
shift_jis, gb18030, ...): without it a name or cell that is not UTF-8 is
refused, naming the encodings the file reads in. A title, notes or # comments
above the header are passed over with a notice; --skip N states them.

A year with a missing month, or only partly covered by the series, is not
analysed and nothing is filled in: the screens say so in one line, CSV and JSON
give a row with empty results and the note ("missing: MAR, APR", "not covered:
JAN–MAR"); a year with no row at all between two others is reported the same
way. Years go out oldest first. Standard error then counts the years analysed
and skipped of each series; gaps alone leave the exit status 0. A file without
any value is an error. For these layouts the CSV and JSON rows begin with the
series, and year holds the label (1949, or 1949/50 with --season-start); in the
screens each series starts on a page of its own, led by a line naming it, and
with --indices under a line naming it.

Seasonality indices (--indices, --csv --indices, --json), for a year of twelve
values x1..x12 with total T and mean mu = T/12. G below is the trapezoid Gini with
the exact weight 1/12: G = 1 - S/12, S the sum of the twelve pairs of neighbouring
Lorenz points; the gini column keeps the window's weight 0.08333333 instead.

  gini_corrected     G x 12/11 (the n/(n-1) correction). 0 all months equal,
                     1 one month holds the year.
  months_equivalent  12 x (1 - G), 12 down to 1: the year is as concentrated as
                     one spread evenly over this many months.
  peak_ratio         max / mu, 1 to 12: how far the best month exceeds an
                     average one; capacity needed for the peak.
  indicator          mu / max, 1/12 to 1: the seasonal indicator, the share of
                     peak capacity an average month uses.
  max_min_ratio      max / min, 1 or more: best month against worst; not defined
                     when a month is 0 or below.
  cv                 population standard deviation / mu (divided by 12, not
                     11), 0 up to sqrt(11): month-to-month swing.
  theil              Theil's T: (1/12) sum (x/mu) ln(x/mu), a 0 month adding 0;
                     0 to ln 12. Weighs the big months.
  mld                mean log deviation (Theil's L): (1/12) sum ln(mu/x), 0 or
                     more; not defined when a month is 0. Weighs the weak months.
  walsh_lawler       (1/T) sum |x - T/12|, 0 to 22/12: the share of the year that
                     would have to move to even the months out, times two.
  centroid_month     the timing, which the Gini ignores: month m at the angle
                     (m-1) x 30 degrees; the angle of sum x(m) (cos, sin) as a
                     month from 1 to below 13 (7.5 = mid-July). Not defined when
                     concentration is below 1e-9.
  concentration      length of that sum / T, 0 to 1: 0 no single season,
                     1 the whole year in one month.

Table headings: gini_c gini_corrected, months months_equivalent, peak peak_ratio,
indic indicator, maxmin max_min_ratio, walsh walsh_lawler, centre centroid_month,
conc concentration.

A year whose total is 0 (or out of range) has no index; a year with a negative
value has the gini column only. An index without meaning is left empty (null
in JSON), and the note column says why ("total is 0", "negative values", "a
month is 0", "no seasonal peak").

Season statistics of each series, over all its years: the trend of the Gini
coefficient (Sen's slope with its 95 % band, the Mann-Kendall test), whether the
months keep their order from year to year (the Friedman test, Kendall's W) and
the typical year (each month's mean share, its Gini and Walsh-Lawler class, the
month that peaks most often). --indices prints them after each series'
summary, --json adds one object with "kind":"summary" a series after the years
(the year objects have no "kind"), and --csv --summary gives one row a series
instead of the years. They are written only for a file read to its end; a
figure without meaning is said to be not defined, null or empty, with a note.

Exit status: 0 on success, 1 on a data error (reported on standard error with
the file, line, field and offending text, after the years before it have been
printed) or when the output cannot be written, 2 on a usage error.)";

} // namespace gini
