# from_long() then report() on a long panel (one row a series and month, shuffled) against the
# peer an analyst would write: group by series and year (data.table when installed, else base R's
# split) and the report's Gini of each complete year. The Ginis are checked equal first.
#
#   Rscript panel_bench.R SERIES YEARS     prints a line a method: name wall cpu
suppressMessages(library(giniseasonality))

panel <- function(series, years) {
  set.seed(20240601)
  months <- seq(as.Date("2000-01-01"), by = "month", length.out = 12L * years)
  rows <- data.frame(store = rep(sprintf("s%05d", seq_len(series)), each = length(months)),
                     month = rep(months, series),
                     sales = round(rgamma(series * length(months), shape = 3, scale = 100), 2),
                     stringsAsFactors = FALSE)
  rows[sample(nrow(rows)), ]
}

gini12 <- function(values) {
  if (length(values) != 12L || anyNA(values)) return(NA_real_)
  cum <- cumsum(sort(values))
  points <- c(0, cum / cum[12L] * 100 / 100)
  total <- 0
  for (j in 1:12) total <- total + (points[j] + points[j + 1L]) * 0.08333333
  1 - total
}

ours <- function(rows) {
  years <- from_long(rows, series = "store", date = "month", value = "sales")
  out <- report(years)
  data.frame(series = out$series, year = as.integer(out$year), gini = out$gini)
}

peer_base <- function(rows) {
  year <- as.integer(format(rows$month, "%Y"))
  groups <- split(rows$sales, list(rows$store, year), drop = TRUE, lex.order = TRUE)
  keys <- do.call(rbind, strsplit(names(groups), ".", fixed = TRUE))
  out <- data.frame(series = keys[, 1L], year = as.integer(keys[, 2L]),
                    gini = vapply(groups, gini12, numeric(1)), row.names = NULL)
  out[order(out$series, out$year, method = "radix"), ]
}

peer_data_table <- function(rows) {
  dt <- data.table::as.data.table(rows)
  dt[, year := data.table::year(month)]
  out <- dt[, list(gini = gini12(sales)), keyby = list(series = store, year)]
  data.frame(series = out$series, year = out$year, gini = out$gini)
}

measure <- function(name, f, rows) {
  gc()
  start <- proc.time()
  out <- f(rows)
  used <- proc.time() - start
  cat(sprintf("%s %.3f %.3f\n", name, used[["elapsed"]], used[["user.self"]] + used[["sys.self"]]))
  invisible(out)
}

args <- as.integer(commandArgs(TRUE))
small <- panel(200L, args[2L])
mine <- ours(small)
rownames(mine) <- NULL
peers <- list(peer_base = peer_base)
if (requireNamespace("data.table", quietly = TRUE)) peers$peer_data_table <- peer_data_table
for (name in names(peers)) {
  theirs <- peers[[name]](small)
  rownames(theirs) <- NULL
  stopifnot(identical(mine$series, theirs$series), identical(mine$year, theirs$year),
            isTRUE(all.equal(mine$gini, theirs$gini, tolerance = 1e-9)))
}
cat(sprintf("the peers (%s) agree with from_long() and report() on 200 series\n",
            paste(names(peers), collapse = ", ")))
rows <- panel(args[1L], args[2L])
measure("from_long_report", ours, rows)
measure("from_long", function(r) from_long(r, series = "store", date = "month", value = "sales"), rows)
for (name in names(peers)) measure(name, peers[[name]], rows)
