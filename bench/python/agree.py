#!/usr/bin/python3
"""Checks that a peer computed the report's coefficients: OURS is `gini-report --csv` output,
THEIRS the peer's series,year,gini. Both must name the same series and years, and every
coefficient must agree to 1e-12 (pandas sums a month's days with compensated summation, the
report in plain date order, so the last bits of a sum may differ). Prints one line and exits 1
when they do not agree."""
import sys

import numpy as np
import pandas as pd


def main(ours_path, theirs_path):
    ours = pd.read_csv(ours_path, usecols=["series", "year", "gini"], dtype={"series": str, "year": str})
    theirs = pd.read_csv(theirs_path, dtype={"series": str, "year": str})
    both = ours.merge(theirs, on=["series", "year"], how="outer", suffixes=("_ours", "_peer"), indicator=True)
    unmatched = int((both["_merge"] != "both").sum())
    a, b = both["gini_ours"].to_numpy(), both["gini_peer"].to_numpy()
    differ = ~((a == b) | (np.isnan(a) & np.isnan(b)))
    largest = float(np.nanmax(np.abs(a - b))) if len(both) else 0.0
    ok = unmatched == 0 and len(both) > 0 and (np.isnan(a) == np.isnan(b)).all() and largest <= 1e-12
    print(
        f"{len(both)} series-years, {unmatched} in one only, {int(differ.sum())} coefficients not identical, "
        f"largest difference {largest:.1e}: {'agree' if ok else 'DISAGREE'}"
    )
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
