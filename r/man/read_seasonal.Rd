\name{read_seasonal}
\alias{read_seasonal}
\title{Read a Monthly Data File as gini-report Reads It}
\description{
Reads a data file of any layout \command{gini-report} reads (a plain file of
twelve values a year, a dated file, a table of years by months, a long file,
SDMX-CSV, Eurostat's TSV, a file wide by time) into the yearly frame: one row
a series and year.
}
\usage{
read_seasonal(path, input = NULL, series = NULL, date_column = NULL,
              season_start = 1, decimal_comma = FALSE, years = NULL,
              decimal = NULL, thousands = NULL, encoding = NULL, skip = NULL,
              date_format = NULL, aggregate = NULL, min_days = NULL,
              id_columns = NULL, value_column = NULL, max_gap_years = NULL)
}
\arguments{
  \item{path}{the data file.}
  \item{input}{the layout: \code{"plain"}, \code{"dated"}, \code{"table"},
    \code{"long"}, \code{"sdmx"}, \code{"eurostat"} or \code{"wide"};
    \code{NULL} decides from the file.}
  \item{series}{the names of the series to read; \code{NULL} for all.}
  \item{date_column}{the column of the dates, by its header.}
  \item{season_start}{the calendar month each year begins with; a year from
    October is labelled \code{"1949/50"}.}
  \item{decimal_comma}{\code{TRUE}: a comma is the decimal mark.}
  \item{years}{the first N years only.}
  \item{decimal, thousands}{the decimal mark (\code{"."} or \code{","}) and the
    mark between thousands (\code{"."}, \code{","}, \code{" "}, \code{"'"} or
    \code{"none"}).}
  \item{encoding}{the encoding of a file without a byte-order mark, any iconv
    converts.}
  \item{skip}{the lines above the header.}
  \item{date_format}{the dates' form, such as \code{"\%d.\%m.\%Y"}, or
    \code{"serial"}.}
  \item{aggregate, min_days}{daily or weekly rows built into months,
    \code{"sum"} or \code{"mean"}, a month complete with \code{min_days} days.}
  \item{id_columns, value_column}{a long file's columns naming the series and
    holding the values.}
  \item{max_gap_years}{the most years a series may skip between two rows.}
}
\details{
Each argument is the \command{gini-report} option of the same name
(\code{date_column} is \option{--date-column}), parsed and checked by the same
C++ function as the command line's, so a value one takes the other takes too;
a refused value gives the command line's message.
}
\value{
A data frame of class \code{gini_years}: \code{series}, \code{year} (the
label), \code{start_year} (the calendar year the season begins in),
\code{first_month}, the months \code{m1} to \code{m12} in season order and
\code{note}. A year skipped for a gap has \code{NA} months and its note says
why. A fault in the file is an error of class \code{gini_error} carrying the
reader's message (file, line, column, text); a notice (a text column left
out) is a warning of class \code{gini_notice}.
}
\seealso{\code{\link{sniff}}, \code{\link{report}}, \code{\link{summary_seasonal}}.}
\examples{
path <- system.file("extdata", "ukdriverdeaths.csv", package = "giniseasonality")
deaths <- read_seasonal(path)
head(deaths)

# A fault names the file, the line and the text.
bad <- tempfile(fileext = ".csv")
writeLines(c("month,sales", "2020-01,12", "2020-02,1x3"), bad)
tryCatch(read_seasonal(bad), gini_error = function(e) conditionMessage(e))
}
