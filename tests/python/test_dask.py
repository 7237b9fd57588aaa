"""analyse_long on a LocalCluster of two worker processes gives what report gives on the same rows."""

import numpy as np
import pandas as pd
import pytest

# Not skipped when Dask is missing: scripts/setup.sh --test installs it, and a skip would pass unseen.
import dask.dataframe as dd
import distributed

import gini_seasonality as gs
import gini_seasonality.dask as gsd


@pytest.fixture(scope="module")
def client():
    # Worker processes inherit PYTHONPATH, so they import the module this test imports.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        yield client


def panel(freq, series=7, years=3):
    """Long rows of a small panel with gaps: a store opening late, a month lost, a year without rows."""
    rng = np.random.default_rng(11)
    dates = pd.date_range("2017-01-01", f"{2017 + years - 1}-12-31", freq=freq)
    frames = []
    for k in range(series):
        rows = pd.DataFrame({"store": f"store {k}", "day": dates,
                             "sales": rng.gamma(2.0, 10 + k, len(dates)).round(2)})
        if k == 1:
            rows = rows[rows["day"] >= "2017-04-01"]
        if k == 2:
            rows = rows[rows["day"].dt.strftime("%Y-%m") != "2018-06"]
        if k == 3:
            rows = rows[rows["day"].dt.year != 2018]
        frames.append(rows)
    return pd.concat(frames, ignore_index=True).sample(frac=1, random_state=5)


CASES = {
    "monthly rows": ("MS", None, 1),
    "daily rows summed, seasons from July": ("D", "sum", 7),
    "daily rows averaged": ("D", "mean", 1),
}


@pytest.mark.parametrize("freq, aggregate, season_start", CASES.values(), ids=CASES.keys())
def test_the_cluster_gives_what_report_gives(client, freq, aggregate, season_start):
    rows = panel(freq)
    options = dict(series="store", date="day", value="sales", season_start=season_start, aggregate=aggregate)
    expected = gs.report(gs.from_long(rows, **options))
    result = gsd.analyse_long(dd.from_pandas(rows, npartitions=4), **options)
    assert list(result.columns) == gs.REPORT_COLUMNS
    got = client.compute(result).result()
    key = ["series", "year"]
    assert not got.duplicated(key).any()
    pd.testing.assert_frame_equal(got.sort_values(key).reset_index(drop=True),
                                  expected.sort_values(key).reset_index(drop=True), check_exact=True)
    assert got["note"].str.startswith("missing").any()


def test_a_missing_column_is_named_before_anything_runs():
    rows = dd.from_pandas(panel("MS", series=1, years=1), npartitions=1)
    with pytest.raises(ValueError, match="no column 'amount'"):
        gsd.analyse_long(rows, series="store", date="day", value="amount")


def test_a_panel_stored_by_series_is_not_moved(client):
    rows = panel("MS")
    options = dict(series="store", date="day", value="sales")
    expected = gs.report(gs.from_long(rows, **options))
    # One partition a group of series, as files written one group a file read back.
    groups = [group for _, group in rows.groupby(rows["store"].str[-1].astype(int) % 3)]
    stored = dd.concat([dd.from_pandas(group, npartitions=1) for group in groups])
    result = gsd.analyse_long(stored, partitioned_by_series=True, **options)
    assert result.npartitions == stored.npartitions
    graph = dict(result.__dask_graph__())
    assert not any("shuffle" in str(key) for key in graph)
    key = ["series", "year"]
    got = client.compute(result).result()
    pd.testing.assert_frame_equal(got.sort_values(key).reset_index(drop=True),
                                  expected.sort_values(key).reset_index(drop=True), check_exact=True)


def test_every_worker_thread_gets_a_partition(client):
    rows = dd.from_pandas(panel("MS"), npartitions=1)
    result = gsd.analyse_long(rows, series="store", date="day", value="sales")
    assert result.npartitions == sum(client.nthreads().values()) == 2
    assert gsd.analyse_long(rows, series="store", date="day", value="sales", npartitions=5).npartitions == 5


@pytest.mark.parametrize("options, message", [
    (dict(npartitions=0), "npartitions must be a whole number of 1 or more"),
    (dict(npartitions=2, partitioned_by_series=True), "partitioned_by_series=True leaves out"),
])
def test_partition_options_refused(options, message):
    rows = dd.from_pandas(panel("MS", series=1, years=1), npartitions=1)
    with pytest.raises(ValueError, match=message):
        gsd.analyse_long(rows, series="store", date="day", value="sales", **options)
