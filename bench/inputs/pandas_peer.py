#!/usr/bin/python3
"""The peer an analyst would write with pandas: read the dated file, group by series and year,
and compute each complete year's Gini coefficient as the report does (months ranked, cumulative
shares in percent, trapezoid pairs times 0.08333333). Prints series,year,gini as CSV."""
import sys

import numpy as np
import pandas as pd


def gini(values):
    ranked = np.sort(values)
    cum = np.cumsum(ranked)
    percent = cum / cum[-1] * 100.0
    points = np.concatenate(([0.0], percent / 100.0))
    total = 0.0
    for j in range(12):
        total = total + (points[j] + points[j + 1]) * 0.08333333
    return 1.0 - total


def main(path):
    frame = pd.read_csv(path, dtype={"date": str})
    frame["year"] = frame["date"].str.slice(0, -3).astype(int)
    long = frame.drop(columns="date").melt(id_vars="year", var_name="series", value_name="value")
    rows = []
    for (series, year), group in long.groupby(["series", "year"], sort=False):
        values = group["value"].to_numpy()
        complete = len(values) == 12 and not np.isnan(values).any()
        rows.append((series, year, gini(values) if complete else None))
    out = pd.DataFrame(rows, columns=["series", "year", "gini"])
    out.to_csv(sys.stdout, index=False)


if __name__ == "__main__":
    main(sys.argv[1])
