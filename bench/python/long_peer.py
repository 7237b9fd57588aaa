#!/usr/bin/python3
"""The peer an analyst would write with pandas for a long file (store,month,sales): read it, group
by series and year, and compute each complete year's Gini as the report does. Prints
series,year,gini as CSV."""
import sys

import pandas as pd

from peer_gini import gini


def main(path):
    frame = pd.read_csv(path, dtype={"store": str, "month": str})
    frame["year"] = frame["month"].str.slice(0, 4).astype(int)
    out = frame.groupby(["store", "year"])["sales"].agg(gini).rename("gini").reset_index()
    out.columns = ["series", "year", "gini"]
    out.to_csv(sys.stdout, index=False)


if __name__ == "__main__":
    main(sys.argv[1])
