\name{summary_seasonal}
\alias{summary_seasonal}
\title{The Season Statistics of Every Series}
\description{
The summary of each series of a yearly frame: what
\command{gini-report --indices} writes after the years, and the season
statistics of \command{gini-report --csv --summary} under the names of its
columns.
}
\usage{
summary_seasonal(x)
}
\arguments{
  \item{x}{a yearly frame of \code{\link{read_seasonal}} or \code{\link{from_long}}.}
}
\value{
A data frame, one row a series: \code{years_analysed} and
\code{years_skipped}; for \code{gini} and every index its mean, minimum and
maximum with the years holding them (\code{gini_mean}, \code{gini_min},
\code{gini_max}, \code{gini_min_year}, \code{gini_max_year}, ...); the
least-squares slope of the Gini coefficient per year (\code{gini_slope}) and
the fitted change between the first and last year (\code{gini_change},
\code{trend_from}, \code{trend_to}); Sen's slope with its 95 \% band
(\code{sen_slope}, \code{sen_lower}, \code{sen_upper}), the Mann-Kendall test
(\code{mann_kendall_s}, \code{mann_kendall_z}, \code{mann_kendall_p},
\code{trend_verdict}), the Friedman test and Kendall's W (\code{friedman},
\code{friedman_p}, \code{kendall_w}, \code{season_verdict}), the typical
year's profile (\code{profile_jan} to \code{profile_dec}, its Gini
\code{profile_gini}, \code{walsh_lawler} and \code{regime}), the recurring
peak month (\code{peak_month}, \code{peak_years}) and \code{note}. The
numbers are those of the CSV, bit for bit.
}
\examples{
deaths <- read_seasonal(system.file("extdata", "ukdriverdeaths.csv", package = "giniseasonality"))
s <- summary_seasonal(deaths)
s[, c("years_analysed", "gini_mean", "sen_slope", "mann_kendall_p", "trend_verdict")]
s$season_verdict
}
