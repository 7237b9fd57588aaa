"""Seasonality of monthly series by the Gini coefficient and related indices, for NumPy and pandas.

``analyse`` takes years as rows of twelve months; ``read`` reads a data file of any layout the batch
report reads; ``from_long`` turns long rows (one a month, or one a day with ``aggregate``) into the
same yearly frame; ``report`` and ``summary`` analyse such a frame. The numbers are those of
``gini-report --csv --indices``, bit for bit: every one comes from the same C++ core.
"""

import warnings

import numpy as np
import pandas as pd

from . import _gini

__all__ = ["analyse", "read", "sniff", "from_long", "report", "summary", "COLUMNS", "INDEX_NAMES", "YEAR_COLUMNS"]

INDEX_NAMES = list(_gini.INDEX_NAMES)
MONTH_COLUMNS = [f"m{p}" for p in range(1, 13)]
# analyse's columns, in the order of the batch report's CSV.
COLUMNS = list(_gini.NUMBER_COLUMNS[:14]) + ["lowest", "highest"] + INDEX_NAMES + ["note"]
# The yearly frame of read and from_long: one row a series and year.
YEAR_COLUMNS = ["series", "year", "start_year", "first_month"] + MONTH_COLUMNS + ["note"]

_MONTH_LABELS = np.array(_gini.MONTH_LABELS, dtype=object)


def _texts(codes, texts):
    return np.array(texts, dtype=object)[codes]


def _check_month(name, month):
    if isinstance(month, (bool, np.bool_)) or not isinstance(month, (int, np.integer)) or not 1 <= month <= 12:
        raise ValueError(f"{name} must be a month from 1 to 12, not {month!r}")
    return int(month)


def _as_years(values):
    """values as (n, 12) float64, or float32, which the C++ widens year by year: without a copy
    where they already are either, at any strides; other number types are converted whole."""
    array = np.asarray(values)
    if array.ndim != 2 or array.shape[1] != 12:
        raise ValueError(f"values must have shape (n, 12), one row a year of twelve months, not {array.shape}")
    if array.dtype in (np.float64, np.float32):
        return array
    if array.dtype.kind not in "iuf":
        raise ValueError(f"values must be numbers (an int or float dtype), not {array.dtype}")
    return array.astype(np.float64)


def _analyse(values, first_month, notes=None):
    given = (values, first_month) if notes is None else (values, first_month, notes)
    block, lowest, highest, note_codes, note_texts = _gini.analyse_block(*given)
    numbers = dict(zip(_gini.NUMBER_COLUMNS, block.T))
    out = {name: numbers[name] for name in COLUMNS[:14]}
    out["lowest"] = _MONTH_LABELS[lowest]
    out["highest"] = _MONTH_LABELS[highest]
    for name in INDEX_NAMES:
        out[name] = numbers[name]
    out["note"] = _texts(note_codes, note_texts)
    return out


def analyse(values, first_month=1, indices=True, as_frame=True):
    """Analyses each row of ``values`` (shape (n, 12), months in season order from ``first_month``).

    Returns a DataFrame (a dict of NumPy arrays with ``as_frame=False``) with ``total``, ``gini``,
    ``cum1``..``cum12``, ``lowest``, ``highest``, the indices and ``note``; NaN where a value is not
    defined. A row with a NaN month is not analysed: NaN throughout and the note ``missing: MAR``.
    ``indices=False`` leaves out the index columns (they are computed all the same).
    """
    first_month = _check_month("first_month", first_month)
    out = _analyse(_as_years(values), np.array([first_month], dtype=np.int64))
    if not indices:
        out = {name: column for name, column in out.items() if name not in INDEX_NAMES}
    if not as_frame:
        return out
    return _frame(out)


def _frame(columns):
    # pandas takes the contiguous float columns as they are; copy=False keeps it from copying them.
    return pd.DataFrame(columns, copy=False)


def _year_frame(data):
    names = np.array(data["series_names"], dtype=object)
    # Month by month, each month's column contiguous, so that pandas takes them as they are.
    values = np.asfortranarray(data["values"])
    frame = {
        "series": names[data["series"]] if len(names) else np.array([], dtype=object),
        "year": np.array(data["year"], dtype=object),
        "start_year": data["start_year"],
        "first_month": data["first_month"],
    }
    for p, name in enumerate(MONTH_COLUMNS):
        frame[name] = values[:, p]
    frame["note"] = np.array(data["note"], dtype=object)
    return pd.DataFrame(frame, columns=YEAR_COLUMNS, copy=False)


def read(path, *, input=None, series=None, date_column="", season_start=1, decimal_comma=False, years=None,
         decimal=None, thousands=None, encoding=None, skip=None, date_format=None, aggregate=None,
         min_days=None, id_columns=None, value_column=None, max_gap_years=None):
    """Reads a data file of any layout as ``gini-report`` reads it, into the yearly frame.

    The keywords are gini-report's options: ``input`` ('plain', 'dated', 'table', 'long', 'sdmx',
    'eurostat', 'wide'; None decides from the file), ``series`` (a name or a list of names), ``date_column``,
    ``season_start``, ``decimal_comma``, ``years``, ``decimal`` and ``thousands`` (the marks),
    ``encoding``, ``skip``, ``date_format``, ``aggregate`` ('sum' or 'mean') with ``min_days``,
    ``id_columns`` (a name or a list), ``value_column`` and ``max_gap_years``. One row a series and year: ``series``, ``year`` (the label,
    "1949" or "1949/50"), ``start_year``, ``first_month``, the months ``m1``..``m12`` in season
    order and ``note``. A year skipped for a gap has NaN months and says why in ``note``. A fault in
    the file raises ValueError with the reader's message (file, line, column, text); a notice (a
    text column left out) is a warning.
    """
    if isinstance(series, str):
        series = [series]
    season_start = _check_month("season_start", season_start)
    if isinstance(id_columns, str):
        id_columns = [id_columns]
    more = {"decimal": decimal, "thousands": thousands, "encoding": encoding, "skip": skip,
            "date_format": date_format, "aggregate": aggregate, "min_days": min_days,
            "id_columns": None if id_columns is None else list(id_columns), "value_column": value_column,
            "max_gap_years": max_gap_years}
    data = _gini.read(
        str(path), input, list(series or []), date_column, season_start, bool(decimal_comma),
        None if years is None else float(years), more)
    for notice in data["notices"]:
        warnings.warn(notice, stacklevel=2)
    return _year_frame(data)


def sniff(path, **options):
    """How ``read(path, **options)`` reads the file, as ``gini-report --explain`` prints it: a dict
    of ``read()`` keywords that states every decision the readers make (the layout as ``input``,
    ``date_column``, ``decimal`` and ``thousands``, a long file's ``value_column`` and
    ``id_columns``, ``skip``, ``encoding``), beside the keywords given. ``read(path,
    **sniff(path))`` reads what ``read(path)`` reads, with no decision left to the file. A file
    the readers refuse raises ValueError with their message, as ``read()`` does.
    """
    unknown = set(options) - set(read.__kwdefaults__)
    if unknown:
        raise TypeError(f"sniff() got unexpected keyword arguments: {', '.join(sorted(unknown))}")
    given = dict(read.__kwdefaults__, **options)
    series = given["series"]
    if isinstance(series, str):
        series = [series]
    id_columns = given["id_columns"]
    if isinstance(id_columns, str):
        id_columns = [id_columns]
    more = {name: given[name] for name in ("decimal", "thousands", "encoding", "skip", "date_format", "aggregate",
                                           "min_days", "value_column", "max_gap_years")}
    more["id_columns"] = None if id_columns is None else list(id_columns)
    plan = _gini.sniff(
        str(path), given["input"], list(series or []), given["date_column"],
        _check_month("season_start", given["season_start"]), bool(given["decimal_comma"]),
        None if given["years"] is None else float(given["years"]), more)
    return dict(options, **plan["keywords"])


def _long_rows(df, series, date, value):
    """The long rows as columns: series labels, years, months, days, values (NaN: none)."""
    for column in (series, date, value):
        if column not in df.columns:
            raise ValueError(f"the frame has no column {column!r} (it has {', '.join(map(str, df.columns))})")
    dates = df[date]
    if isinstance(dates.dtype, pd.PeriodDtype):
        dates = dates.dt.to_timestamp()
    elif not pd.api.types.is_datetime64_any_dtype(dates):
        # Only unambiguous ISO dates are read from text; anything else is the caller's to convert.
        for form in ("%Y-%m-%d", "%Y-%m"):
            try:
                dates = pd.to_datetime(dates, format=form, exact=True)
                break
            except (ValueError, TypeError):
                continue
        else:
            raise ValueError(f"column {date!r} must hold dates (datetime64, a Period, or YYYY-MM-DD or YYYY-MM text)")
    if dates.isna().any():
        row = int(np.flatnonzero(dates.isna().to_numpy())[0])
        raise ValueError(f"column {date!r}: row {row + 1} has no date")
    if not pd.api.types.is_numeric_dtype(df[value]) or pd.api.types.is_bool_dtype(df[value]):
        raise ValueError(f"column {value!r} must hold numbers, not {df[value].dtype}")
    if df[series].isna().any():
        row = int(np.flatnonzero(df[series].isna().to_numpy())[0])
        raise ValueError(f"column {series!r}: row {row + 1} names no series")
    values = df[value].to_numpy(np.float64)
    if np.isinf(values).any():
        row = int(np.flatnonzero(np.isinf(values))[0])
        raise ValueError(f"column {value!r}: row {row + 1} holds {values[row]}, which is not a number a month can hold")
    return (df[series].to_numpy(), dates.dt.year.to_numpy(np.int32), dates.dt.month.to_numpy(np.int8),
            dates.dt.day.to_numpy(np.int8), values)


def from_long(df, series, date, value, season_start=1, aggregate=None, max_gap_years=None):
    """Turns a long frame into the yearly frame of ``read``: one row a series and year.

    ``df`` holds one row a series and month (``date`` a datetime, Period or ISO date text; the
    day is ignored), or with ``aggregate='sum'`` or ``'mean'`` any number of rows a day, summed or
    averaged into months; such a month counts only when every day of it has a value. Rows may come
    in any order. Gaps follow the readers' rules and are reported in ``note``, never filled; the
    same month twice without ``aggregate`` raises ValueError naming the rows, and so does a row more
    than ``max_gap_years`` (100 unless given) beyond every row of its series before it. The rows
    are sorted, built into months and grouped into years by the same C++ function as R's.
    """
    season_start = _check_month("season_start", season_start)
    labels, years, months, days, values = _long_rows(df, series, date, value)
    codes, names = pd.factorize(labels, sort=True)
    texts = [str(name) for name in names]
    if len(set(texts)) < len(texts):
        seen = {}
        for name, text in zip(names, texts):
            if text in seen:
                raise ValueError(f"column {series!r}: the labels {seen[text]!r} and {name!r} are two series to pandas "
                                 f"but one name in the report; make them one type (df[{series!r}].astype(str))")
            seen[text] = name
    data = _gini.group_long(codes.astype(np.int32), years, months, days, values,
                            np.arange(1, len(values) + 1, dtype=np.int64), texts, season_start, aggregate,
                            max_gap_years)
    frame = _year_frame(data)
    # The series keep the caller's labels (numbers stay numbers).
    frame["series"] = np.asarray(names, dtype=object)[data["series"]] if len(names) else frame["series"]
    return frame


REPORT_COLUMNS = ["series", "year"] + COLUMNS


def _check_years(frame):
    missing = [name for name in YEAR_COLUMNS if name not in frame.columns]
    if missing:
        raise ValueError(f"the frame is not a yearly frame of read or from_long: it has no {', '.join(missing)}")


def report(frame):
    """Every index of every year of a yearly frame: one row a series and year, ``series`` and
    ``year`` followed by the columns of ``analyse``. A year skipped for a gap has NaN throughout
    and its note."""
    _check_years(frame)
    values = frame[MONTH_COLUMNS].to_numpy(np.float64)
    months = frame["first_month"].to_numpy(np.int64)
    # Each year's note from the reader is kept as gini-report keeps it (the core decides how).
    notes = frame["note"].fillna("").astype(str).tolist()
    out = _analyse(values, months if len(months) else np.array([1], dtype=np.int64), notes)
    columns = {"series": frame["series"].to_numpy(object), "year": frame["year"].to_numpy(object)}
    columns.update(out)
    return pd.DataFrame(columns, index=frame.index, columns=REPORT_COLUMNS, copy=False)


def summary(frame):
    """The ``--indices`` summary of every series of a yearly frame, one row a series: years analysed
    and skipped, for ``gini`` and every index its mean, minimum and maximum with the years holding
    them, the least-squares slope of the Gini coefficient per year (``gini_slope``) and the fitted
    change between the first and last year with a coefficient (``gini_change``, ``trend_from``,
    ``trend_to``), and the season statistics of ``gini-report --csv --summary`` under its column
    names: Sen's slope with its band, the Mann-Kendall and Friedman tests with their verdicts,
    Kendall's W, the typical year's profile, Gini, Walsh-Lawler index and regime, and the recurring
    peak month."""
    _check_years(frame)
    codes, names = pd.factorize(frame["series"], sort=False)
    data = _gini.summarise(
        codes.astype(np.int32),
        frame["start_year"].to_numpy(np.int64),
        frame[MONTH_COLUMNS].to_numpy(np.float64),
        frame["first_month"].to_numpy(np.int64),
        [str(label) for label in frame["year"]],
        [str(name) for name in names])
    columns = {"series": np.asarray(names, dtype=object)}
    for name in data["order"]:
        column = data[name]
        columns[name] = column if isinstance(column, np.ndarray) else np.array(column, dtype=object)
    out = pd.DataFrame(columns)
    for name in ("years_analysed", "years_skipped"):
        out[name] = out[name].astype(np.int64)
    return out
