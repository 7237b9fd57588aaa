"""Panels on Dask: long rows of many series, each series' years analysed where its rows are.

``analyse_long`` brings every series' rows into one partition and runs ``from_long`` and
``report`` on each partition; Dask schedules the rest, on the threads of one process, a
``LocalCluster`` or a remote scheduler alike. The workers import ``gini_seasonality`` themselves:
install it on each (the Debian package) or put it on a path they all see.

The rows move between workers by a whole number computed once from each series' name (a hash,
on the worker that reads the rows), never by the names themselves; a panel already stored one
group of series a file (``partitioned_by_series=True``) is not moved at all.
"""

import pandas as _pd

import gini_seasonality as _gs

_KEY = "_gini_series_key"


def _report_partition(rows, series, date, value, season_start, aggregate):
    years = _gs.from_long(rows, series=series, date=date, value=value, season_start=season_start,
                          aggregate=aggregate)
    return _gs.report(years)


def _keyed(rows, series):
    # The series' hash, computed where the rows are read: the shuffle then splits on a uint64
    # instead of hashing every name again on the way.
    keys = _pd.util.hash_pandas_object(rows[series], index=False)
    return rows.assign(**{_KEY: keys.to_numpy()})


def _cluster_threads():
    """The worker threads of the distributed client in use, or None without one."""
    try:
        from distributed import get_client
        return sum(get_client().nthreads().values())
    except (ImportError, ValueError):
        return None


def analyse_long(ddf, series, date, value, season_start=1, aggregate=None, npartitions=None,
                 partitioned_by_series=False):
    """Every index of every series and year of a Dask DataFrame of long rows.

    ``ddf`` holds rows of ``series``, ``date`` and ``value``: one a month, or with ``aggregate``
    ('sum' or 'mean') any number a day (daily readings, transactions). Returns a Dask DataFrame
    with the columns of ``report``, one row a series and year, gaps with NaN and their note; write
    it a file a partition (``to_csv("out-*.csv")``, ``to_parquet``) rather than ``compute()`` it
    onto the client.

    ``partitioned_by_series=True`` says that every series' rows are in one partition already (a
    panel stored one group of series a file): nothing moves. A series whose rows are in two
    partitions after all then gives its years twice, each with the months of its own partition. Otherwise the rows are shuffled by
    series into ``npartitions`` partitions: by default as many as ``ddf`` has, and at least as
    many as the cluster of the client in use has worker threads, so that none of them idles.
    """
    _gs._check_month("season_start", season_start)
    for column in (series, date, value):
        if column not in ddf.columns:
            raise ValueError(f"the frame has no column {column!r} (it has {', '.join(map(str, ddf.columns))})")
    if npartitions is not None and (isinstance(npartitions, bool) or not isinstance(npartitions, int)
                                    or npartitions < 1):
        raise ValueError(f"npartitions must be a whole number of 1 or more, not {npartitions!r}")
    if partitioned_by_series and npartitions is not None:
        raise ValueError("npartitions sets the partitions of the shuffle, which partitioned_by_series=True leaves out")
    options = dict(series=series, date=date, value=value, season_start=season_start, aggregate=aggregate)
    # The result's columns and dtypes, from the partition function on no rows.
    meta = _report_partition(ddf._meta, **options)
    rows = ddf[[series, date, value]]
    if not partitioned_by_series:
        if npartitions is None:
            npartitions = max(ddf.npartitions, _cluster_threads() or 1)
        keyed = rows.map_partitions(_keyed, series, meta=_keyed(rows._meta, series))
        rows = keyed.shuffle(on=_KEY, npartitions=npartitions)[[series, date, value]]
    return rows.map_partitions(_report_partition, **options, meta=meta)
