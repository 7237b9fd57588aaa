"""from_long: long rows into the yearly frame by the readers' gap rules."""

import numpy as np
import pandas as pd
import pytest

import gini_seasonality as gs
from conftest import write

RNG = np.random.default_rng(7)


def monthly(series=("north", "south"), start="2018-01", months=36):
    """One row a series and month, values that differ from month to month."""
    dates = pd.period_range(start, periods=months, freq="M").to_timestamp()
    frames = [pd.DataFrame({"store": name, "month": dates, "sales": 100 + 10 * k + np.arange(months) % 12 * (k + 1)})
              for k, name in enumerate(series)]
    return pd.concat(frames, ignore_index=True)


def as_dated_file(tmp_path, long):
    """The same rows as a dated file the way a spreadsheet exports it: one column a series, empty cells."""
    wide = long.pivot(index="month", columns="store", values="sales").sort_index()
    lines = ["DATE," + ",".join(wide.columns)]
    for date, row in wide.iterrows():
        lines.append(date.strftime("%Y-%m") + "," + ",".join("" if np.isnan(v) else repr(float(v)) for v in row))
    return write(tmp_path, "long.csv", "\r\n".join(lines) + "\r\n")


def drop(long, store, months):
    keep = ~((long["store"] == store) & long["month"].dt.strftime("%Y-%m").isin(months))
    return long[keep]


# Rows taken away from a three-year panel, and the season's start.
GAPS = {
    "whole": (lambda d: d, 1),
    "a month inside": (lambda d: drop(d, "north", ["2019-03"]), 1),
    "two months inside": (lambda d: drop(d, "south", ["2019-03", "2019-04"]), 1),
    "opened in April": (lambda d: drop(d, "north", ["2018-01", "2018-02", "2018-03"]), 1),
    "closed in October": (lambda d: drop(d, "south", ["2020-10", "2020-11", "2020-12"]), 1),
    "a year without rows": (lambda d: drop(d, "north", [f"2019-{m:02d}" for m in range(1, 13)]), 1),
    "seasons from October": (lambda d: d, 10),
    "a gap in a season": (lambda d: drop(d, "north", ["2019-01"]), 10),
    "a value of NaN": (lambda d: d.assign(sales=np.where(d.index == 5, np.nan, d["sales"])), 1),
}


@pytest.mark.parametrize("change, season_start", GAPS.values(), ids=GAPS.keys())
def test_gaps_as_the_readers_report_them(tmp_path, change, season_start):
    long = change(monthly())
    expected = gs.read(as_dated_file(tmp_path, long), season_start=season_start)
    shuffled = long.sample(frac=1, random_state=3)
    got = gs.from_long(shuffled, series="store", date="month", value="sales", season_start=season_start)
    key = ["series", "start_year"]
    pd.testing.assert_frame_equal(got.sort_values(key).reset_index(drop=True),
                                  expected.sort_values(key).reset_index(drop=True))


def test_a_duplicate_month_is_named():
    long = monthly(series=("north",), months=12)
    long = pd.concat([long, long.iloc[[4]]], ignore_index=True)
    with pytest.raises(ValueError, match=r"series 'north': rows 5 and 13 both hold 2018-05"):
        gs.from_long(long, series="store", date="month", value="sales")


DATES = {
    "datetime64": lambda d: d,
    "Period": lambda d: d.dt.to_period("M"),
    "YYYY-MM text": lambda d: d.dt.strftime("%Y-%m"),
    "YYYY-MM-DD text": lambda d: d.dt.strftime("%Y-%m-%d"),
    "time zone": lambda d: d.dt.tz_localize("Europe/Oslo"),
}


@pytest.mark.parametrize("form", DATES.values(), ids=DATES.keys())
def test_date_forms(form):
    long = monthly()
    expected = gs.from_long(long, series="store", date="month", value="sales")
    got = gs.from_long(long.assign(month=form(long["month"])), series="store", date="month", value="sales")
    pd.testing.assert_frame_equal(got, expected)


@pytest.mark.parametrize("change, message", [
    (lambda d: d.assign(month=d["month"].dt.strftime("%d/%m/%Y")), "must hold dates"),
    (lambda d: d.assign(sales=d["sales"].astype(str)), "must hold numbers"),
    (lambda d: d.rename(columns={"sales": "amount"}), "no column 'sales'"),
    (lambda d: d.assign(store=np.where(d.index == 3, None, d["store"])), "row 4 names no series"),
    # The command line refuses inf; read as the largest double it would give a Gini with no word.
    (lambda d: d.assign(sales=np.where(d.index == 6, np.inf, d["sales"])), "row 7 holds inf"),
    (lambda d: d.assign(sales=np.where(d.index == 6, -np.inf, d["sales"])), "row 7 holds -inf"),
    # pandas keeps 1 and "1" apart; as names they would merge two series into one.
    (lambda d: d.assign(store=d["store"].map({"north": 1, "south": "1"})), r"the labels 1 and '1' are two series"),
])
def test_columns_it_cannot_read(change, message):
    with pytest.raises(ValueError, match=message):
        gs.from_long(change(monthly()), series="store", date="month", value="sales")


def daily(days="2019-01-01", years=2, stores=("north", "south")):
    dates = pd.date_range(days, periods=365 * years + 1, freq="D")
    return pd.concat([pd.DataFrame({"store": s, "day": dates, "sales": RNG.integers(0, 50, len(dates)).astype(float)})
                      for s in stores], ignore_index=True)


@pytest.mark.parametrize("aggregate", ["sum", "mean"])
def test_days_add_up_to_months(aggregate):
    days = daily()
    got = gs.from_long(days.sample(frac=1, random_state=1), series="store", date="day", value="sales",
                       aggregate=aggregate)
    months = days.groupby(["store", days["day"].dt.to_period("M")])["sales"].agg(aggregate)
    north = got[(got["series"] == "north") & (got["year"] == "2019")].iloc[0]
    assert north[gs.MONTH_COLUMNS].tolist() == months["north"].loc["2019-01":"2019-12"].tolist()
    assert north["note"] == ""
    # 2021 holds one day of January only: a year without a complete month beyond the series' last
    # value is left out, as the readers leave it out.
    assert got[got["series"] == "north"]["year"].tolist() == ["2019", "2020"]


def test_transactions_sum_into_days_and_a_missing_day_leaves_the_month_out():
    days = daily(years=1, stores=("north",)).iloc[:365]
    # Several transactions a day: each day split in three rows.
    thirds = pd.concat([days.assign(sales=days["sales"] / 4), days.assign(sales=days["sales"] / 4),
                        days.assign(sales=days["sales"] / 2)], ignore_index=True)
    whole = gs.from_long(thirds, series="store", date="day", value="sales", aggregate="sum")
    assert whole["note"].tolist() == [""]
    assert whole[gs.MONTH_COLUMNS].iloc[0].tolist() == days.groupby(days["day"].dt.month)["sales"].sum().tolist()
    no_march_3rd = thirds[thirds["day"] != "2019-03-03"]
    got = gs.from_long(no_march_3rd, series="store", date="day", value="sales", aggregate="sum")
    assert got["note"].tolist() == ["missing: MAR"]
    assert np.isnan(got[gs.MONTH_COLUMNS].to_numpy(float)).all()


def test_series_keep_their_labels_and_report_runs_on_them():
    long = monthly().assign(store=lambda d: np.where(d["store"] == "north", 17, 4))
    got = gs.from_long(long, series="store", date="month", value="sales")
    assert got["series"].tolist() == [4, 4, 4, 17, 17, 17]
    report = gs.report(got)
    assert report["series"].tolist() == got["series"].tolist()
    assert report["gini"].notna().all()


def test_an_empty_frame_gives_an_empty_yearly_frame():
    got = gs.from_long(monthly().iloc[:0], series="store", date="month", value="sales")
    assert list(got.columns) == gs.YEAR_COLUMNS and len(got) == 0
    assert list(gs.report(got).columns) == gs.REPORT_COLUMNS


def test_a_sum_beyond_a_double_is_named():
    days = daily(years=1, stores=("north",))
    days.loc[days.index[:2], "sales"] = 1e308
    with pytest.raises(ValueError, match=r"series 'north': the sum of 2019-01 is beyond the range of a double"):
        gs.from_long(days, series="store", date="day", value="sales", aggregate="sum")


def test_a_year_far_beyond_its_series_is_refused_unless_allowed():
    long = monthly(series=("north",), months=12)
    far = long.iloc[[0]].assign(month=pd.Period("2218-01", freq="M"))
    rows = pd.concat([long.assign(month=long["month"].dt.to_period("M")), far], ignore_index=True)
    with pytest.raises(ValueError, match=r"row 13: 2218-01 comes 200 years after 2018-12 on line 12 .*"
                                         r"--max-gap-years 199"):
        gs.from_long(rows, series="store", date="month", value="sales")
    frame = gs.from_long(rows, series="store", date="month", value="sales", max_gap_years=199)
    assert len(frame) == 201
