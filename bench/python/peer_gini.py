"""The report's Gini as an analyst would write it for one year of a group: months ranked,
cumulative shares in percent, trapezoid pairs times 0.08333333, as bench/python/dated_peer.py
does. A year without twelve values is not analysed (None)."""

import numpy as np


def gini(values):
    values = np.asarray(values, dtype=float)
    if len(values) != 12 or np.isnan(values).any():
        return None
    ranked = np.sort(values)
    cum = np.cumsum(ranked)
    percent = cum / cum[-1] * 100.0
    points = np.concatenate(([0.0], percent / 100.0))
    total = 0.0
    for j in range(12):
        total = total + (points[j] + points[j + 1]) * 0.08333333
    return 1.0 - total
