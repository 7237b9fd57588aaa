# analyse() on N x 12 years against the vectorised base-R Gini an analyst would write: each row
# sorted (apply, or one sort of the whole matrix by row and value), cumulative shares in percent,
# trapezoid pairs times 0.08333333 as the report sums them. The peer's numbers are checked equal to
# analyse()'s first.
#
#   Rscript analyse_bench.R ROWS      prints a line a method: name wall cpu
suppressMessages(library(giniseasonality))

years <- function(rows) {
  set.seed(20240601)
  matrix(rgamma(rows * 12, shape = 3, scale = 100), rows, 12)
}

gini_of_ranked <- function(ranked) {
  cum <- ranked
  for (j in 2:12) cum[, j] <- cum[, j - 1L] + ranked[, j]
  points <- cbind(0, cum / cum[, 12L] * 100 / 100)
  total <- 0
  for (j in 1:12) total <- total + (points[, j] + points[, j + 1L]) * 0.08333333
  1 - total
}

peer_apply <- function(values) gini_of_ranked(t(apply(values, 1L, sort)))

peer_matrix_sort <- function(values) {
  byyear <- t(values)
  ranked <- matrix(byyear[order(col(byyear), byyear)], ncol = 12L, byrow = TRUE)
  gini_of_ranked(ranked)
}

measure <- function(name, f, values) {
  gc()
  start <- proc.time()
  out <- f(values)
  used <- proc.time() - start
  cat(sprintf("%s %.3f %.3f\n", name, used[["elapsed"]], used[["user.self"]] + used[["sys.self"]] +
                used[["user.child"]] + used[["sys.child"]]))
  invisible(out)
}

rows <- as.integer(commandArgs(TRUE)[1L])
check <- years(1e5)
ours <- analyse(check)$gini
stopifnot(isTRUE(all.equal(ours, peer_apply(check), tolerance = 1e-9)),
          isTRUE(all.equal(ours, peer_matrix_sort(check), tolerance = 1e-9)))
cat("the peers agree with analyse() on 100000 years\n")
values <- years(rows)
measure("analyse", function(v) analyse(v), values)
measure("analyse_gini_only", function(v) analyse(v, indices = FALSE), values)
measure("peer_matrix_sort", peer_matrix_sort, values)
measure("peer_apply_sort", peer_apply, values)
