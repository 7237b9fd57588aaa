\name{analyse}
\alias{analyse}
\title{The Gini Coefficient and Seasonality Indices of Years of Twelve Months}
\description{
Analyses each row of \code{x}, a year of twelve months in season order, as
\command{gini-report --csv --indices} analyses a year.
}
\usage{
analyse(x, first_month = 1, indices = TRUE)
}
\arguments{
  \item{x}{a numeric matrix or data frame (integer or double) of years by 12
    months, the months in season order from \code{first_month}. A year with an
    \code{NA} month is not analysed, as the readers treat a gap.}
  \item{first_month}{the calendar month (1 to 12) the first column holds.}
  \item{indices}{\code{FALSE} leaves out the index columns.}
}
\value{
A data frame, one row a year, with the columns of
\command{gini-report --csv --indices} after its \code{year}: \code{total},
\code{gini}, \code{cum1} to \code{cum12} (the cumulative percentages of the
months ranked from the smallest), \code{lowest} and \code{highest} (the
calendar months, \code{"JAN"} to \code{"DEC"}), the indices named by
\code{index_names()} and \code{note}. A number that is not defined is
\code{NA}, as the CSV leaves its field empty; a year not analysed is \code{NA}
throughout and its note names the missing months (\code{"missing: MAR"}).
The numbers are the CSV's bit for bit.
}
\seealso{\code{\link{report}} for a yearly frame, \code{\link{index_names}}.}
\examples{
air <- read_seasonal(system.file("extdata", "airpassengers.csv", package = "giniseasonality"))
months <- as.matrix(air[month_columns()])
analyse(months, indices = FALSE)[, c("total", "gini", "lowest", "highest")]

# A missing month: the year is not analysed and the note says which.
months[2, 3] <- NA
analyse(months)$note[1:3]
}
