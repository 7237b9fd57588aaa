#!/usr/bin/python3
"""The peer an analyst would write with pandas: read the dated file, group by series and year,
and compute each complete year's Gini coefficient as the report does (months ranked, cumulative
shares in percent, trapezoid pairs times 0.08333333). Prints series,year,gini as CSV."""
import sys

import pandas as pd

from peer_gini import gini


def main(path):
    frame = pd.read_csv(path, dtype={"date": str})
    frame["year"] = frame["date"].str.slice(0, -3).astype(int)
    long = frame.drop(columns="date").melt(id_vars="year", var_name="series", value_name="value")
    rows = []
    for (series, year), group in long.groupby(["series", "year"], sort=False):
        rows.append((series, year, gini(group["value"].to_numpy())))
    out = pd.DataFrame(rows, columns=["series", "year", "gini"])
    out.to_csv(sys.stdout, index=False)


if __name__ == "__main__":
    main(sys.argv[1])
