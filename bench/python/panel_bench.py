"""A panel on Dask: daily rows of many series over 20 years, made inside the workers year by year
(as transactions arrive by date), shuffled by series, summed into months and analysed; and a
pandas peer on a sample that fits in one process.

    panel_bench.py dask SERIES WORKERS     times analyse_long on a LocalCluster
    panel_bench.py file SERIES WORKERS     the same from one CSV file of monthly rows, one partition
                                           as dd.read_csv makes it, the result written a file a partition
    panel_bench.py peer SERIES             times the pandas peer and from_long + report alike
"""

import sys
import time

import numpy as np
import pandas as pd

YEARS = 20
FIRST_YEAR = 2000


def year_of_rows(year, series):
    """Every series' days of one year: series id, day, value (seeded by the year)."""
    rng = np.random.default_rng(year)
    days = pd.date_range(f"{year}-01-01", f"{year}-12-31", freq="D")
    season = 1 + 0.5 * np.sin(2 * np.pi * (days.dayofyear.to_numpy() / 365.25))
    level = rng.gamma(2.0, 50.0, series)
    values = rng.poisson(np.outer(level, season)).astype(np.float64)
    return pd.DataFrame({
        "series": np.repeat(np.arange(series, dtype=np.int64), len(days)),
        "day": np.tile(days.to_numpy(), series),
        "sales": values.ravel(),
    })


def run_dask(series, workers):
    import dask.dataframe as dd
    import distributed

    import gini_seasonality.dask as gsd

    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        client.run(lambda: None)  # every worker up before the clock starts
        start = time.perf_counter()
        rows = dd.from_map(year_of_rows, range(FIRST_YEAR, FIRST_YEAR + YEARS), series=series,
                           meta=year_of_rows(FIRST_YEAR, 0))
        report = gsd.analyse_long(rows, series="series", date="day", value="sales", aggregate="sum")
        got = client.compute(report).result()
        wall = time.perf_counter() - start
        worker_cpu = sum(client.run(lambda: __import__("time").process_time()).values())
    assert len(got) == series * YEARS and got["gini"].notna().all(), "every series and year analysed"
    print(f"dask {series} series x {YEARS} years x 365 days ({series * YEARS * 365:,} rows), {workers} worker(s): "
          f"{wall:.2f} s wall, {worker_cpu:.2f} s cpu in the workers, {len(got):,} years")


def run_file(series, workers):
    """The panel as many users hold it: one long CSV file, which Dask reads as one partition."""
    import os
    import tempfile

    import dask.dataframe as dd
    import distributed

    import gini_seasonality.dask as gsd

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "panel.csv")
        rng = np.random.default_rng(7)
        months = pd.date_range(f"{FIRST_YEAR}-01-01", periods=12 * YEARS, freq="MS").strftime("%Y-%m")
        pd.DataFrame({
            "series": np.repeat([f"store {k:07d}" for k in range(series)], len(months)),
            "month": np.tile(months, series),
            "sales": rng.integers(1, 100_000, series * len(months)),
        }).to_csv(path, index=False)
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=40) as cluster, \
                distributed.Client(cluster) as client:
            client.run(lambda: None)
            start = time.perf_counter()
            rows = dd.read_csv(path, blocksize=None)
            report = gsd.analyse_long(rows, series="series", date="month", value="sales")
            report.to_csv(os.path.join(folder, "out-*.csv"), index=False)
            wall = time.perf_counter() - start
            written = sum(len(pd.read_csv(os.path.join(folder, name)))
                          for name in os.listdir(folder) if name.startswith("out-"))
    assert written == series * YEARS, "every series and year written"
    print(f"dask from one file of {series} series x {YEARS} years, {workers} worker(s): {wall:.2f} s wall, "
          f"{report.npartitions} partition(s) after the shuffle")


def peer_gini(months):
    """The Gini of every year of a (years, 12) array, as an analyst writes it."""
    ranked = np.sort(months, axis=1)
    cum = np.cumsum(ranked, axis=1) / ranked.sum(axis=1)[:, None] * 100
    return 1 - 0.08333333 * (2 * cum[:, :11].sum(axis=1) + cum[:, 11]) / 100


def run_peer(series):
    import gini_seasonality as gs

    rows = pd.concat([year_of_rows(y, series) for y in range(FIRST_YEAR, FIRST_YEAR + YEARS)], ignore_index=True)
    start = time.process_time()
    months = rows.groupby("series").resample("MS", on="day")["sales"].sum()
    gini = peer_gini(months.to_numpy().reshape(-1, 12))
    peer = time.process_time() - start
    start = time.process_time()
    report = gs.report(gs.from_long(rows, series="series", date="day", value="sales", aggregate="sum"))
    ours = time.process_time() - start
    assert np.allclose(report["gini"].to_numpy(), gini, rtol=1e-12), "the peer's coefficients are ours"
    print(f"pandas peer on {series} series x {YEARS} years ({len(rows):,} rows): {peer:.2f} s cpu; "
          f"from_long + report: {ours:.2f} s cpu ({peer / ours:.1f}x)")


if __name__ == "__main__":
    if sys.argv[1] == "dask":
        run_dask(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "file":
        run_file(int(sys.argv[2]), int(sys.argv[3]))
    else:
        run_peer(int(sys.argv[2]))
