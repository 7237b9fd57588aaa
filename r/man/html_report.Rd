\name{html_report}
\alias{html_report}
\title{The Report Page, Written by gini-report}
\description{
Writes the page of \command{gini-report --html}: one self-contained HTML file
with, for each series, the Gini coefficient across the years, the Lorenz
curves, the month profile and a table of every year. The page is drawn by the
\command{gini-report} program itself, which this function runs.
}
\usage{
html_report(x, path, ..., unnamed = "series",
            program = getOption("giniseasonality.gini_report",
                                Sys.getenv("GINI_REPORT", "gini-report")))
}
\arguments{
  \item{x}{a yearly frame of \code{\link{read_seasonal}} or
    \code{\link{from_long}}, or the name of a data file.}
  \item{path}{the page to write (a name ending in \code{/}: a folder with a page
    a series).}
  \item{...}{with a data file, \code{\link{read_seasonal}}'s options, handed to
    \command{gini-report} as its own.}
  \item{unnamed}{the name a series without one (a plain file's) is given.}
  \item{program}{the \command{gini-report} to run: a name found on the PATH or
    a path.}
}
\details{
A frame is written to a temporary long CSV file (one row a series and month
with a value) that \command{gini-report} reads; a note the frame carries (a
statistics office's flags) is not on the page. The program draws the page
with Qt, which R does not have; when it is not found the error is of class
\code{gini_report_not_found} and says how to name it.
}
\value{\code{path}, invisibly.}
\examples{
deaths <- read_seasonal(system.file("extdata", "ukdriverdeaths.csv", package = "giniseasonality"))
found <- nzchar(Sys.which(Sys.getenv("GINI_REPORT", "gini-report")))
if (found) {
  page <- html_report(deaths, tempfile(fileext = ".html"), unnamed = "UK driver deaths")
  file.exists(page)
}
}
