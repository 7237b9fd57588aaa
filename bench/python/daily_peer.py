#!/usr/bin/python3
"""The peer an analyst would write with pandas for a daily file (date and one column a series):
read it, sum each month with resample('MS').sum(), keep the months that have every day, and
compute each complete year's Gini as `gini-report --aggregate sum` does. Prints series,year,gini
as CSV."""
import sys

import pandas as pd

from peer_gini import gini


def main(path):
    daily = pd.read_csv(path, parse_dates=["date"], index_col="date")
    months = daily.resample("MS")
    sums, counts = months.sum(), months.count()
    monthly = sums.where(counts.eq(sums.index.days_in_month, axis=0))
    yearly = monthly.groupby(monthly.index.year).agg(gini)
    out = yearly.rename_axis("year").reset_index().melt(id_vars="year", var_name="series", value_name="gini")
    out[["series", "year", "gini"]].to_csv(sys.stdout, index=False)


if __name__ == "__main__":
    main(sys.argv[1])
