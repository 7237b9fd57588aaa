"""analyse against gini-report --csv --indices, and what it takes as input."""

import numpy as np
import pandas as pd
import pytest

import gini_seasonality as gs
from conftest import SAMPLES, csv_number, report_csv, same_double, write

NUMBER_COLUMNS = [c for c in gs.COLUMNS if c not in ("lowest", "highest", "note")]


@pytest.mark.parametrize("sample", SAMPLES, ids=lambda p: p.name)
def test_every_double_is_the_reports(gini_report, sample):
    rows = report_csv(gini_report, "--csv", "--indices", str(sample))
    values = np.loadtxt(sample, delimiter=",", ndmin=2)
    got = gs.analyse(values)
    assert len(got) == len(rows) > 0
    for i, row in enumerate(rows):
        for column in NUMBER_COLUMNS:
            assert same_double(got[column][i], csv_number(row[column])), (sample.name, i + 1, column)
        for column in ("lowest", "highest", "note"):
            assert got[column][i] == row[column], (sample.name, i + 1, column)


# Years the command line reads from a plain file, beside the notes it gives them.
ODD_YEARS = {
    "negative month": ([5, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], "negative values"),
    "zero month": ([0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], "a month is 0"),
    "zero total": ([0] * 12, "total is 0"),
    "even year": ([7] * 12, "no seasonal peak"),
    "opposite peaks": ([9, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1], "no seasonal peak"),
    "total beyond a double": ([1.7e308] * 12, "total out of range"),
    "one month": ([0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0], "a month is 0"),
}


@pytest.mark.parametrize("year", ODD_YEARS.values(), ids=ODD_YEARS.keys())
def test_odd_years_as_the_command_line(gini_report, tmp_path, year):
    values, note = year
    # The plain file has no exponents: every digit written out.
    path = write(tmp_path, "odd.csv", ",".join(np.format_float_positional(v, trim="-") for v in values) + "\n")
    row = report_csv(gini_report, "--csv", "--indices", "--input", "plain", str(path))[0]
    got = gs.analyse(np.array([values], dtype=float), as_frame=False)
    assert got["note"][0] == row["note"] == note
    for column in NUMBER_COLUMNS:
        assert same_double(got[column][0], csv_number(row[column])), column


@pytest.mark.parametrize("months, note", [
    ([2], "missing: MAR"),
    ([0, 11], "missing: JAN, DEC"),
    (list(range(12)), "missing: " + ", ".join(["JAN", "FEB", "MAR", "APR", "MAY", "JUNE", "JULY", "AUG", "SEPT",
                                                "OCT", "NOV", "DEC"])),
])
def test_a_nan_month_is_a_gap(months, note):
    values = np.arange(1.0, 25.0).reshape(2, 12)
    values[0, months] = np.nan
    got = gs.analyse(values)
    assert got["note"][0] == note
    assert got.loc[0, NUMBER_COLUMNS].isna().all()
    assert got["lowest"][0] == got["highest"][0] == ""
    assert got["note"][1] == "" and not np.isnan(got["gini"][1])


def test_season_order_rotates_the_labels():
    # Months in season order from October: the largest value is the fourth, January.
    values = np.array([[1, 2, 3, 9, 4, 4, 4, 4, 4, 4, 4, 4]], dtype=float)
    got = gs.analyse(values, first_month=10)
    assert got["highest"][0] == "JAN" and got["lowest"][0] == "OCT"
    # centroid_month counts calendar months whatever the season's start.
    from_october = gs.analyse(values, first_month=10)["centroid_month"][0]
    assert gs.analyse(values)["centroid_month"][0] == pytest.approx((from_october - 1 - 9) % 12 + 1, abs=1e-9)


def _air():
    return np.loadtxt(SAMPLES[0], delimiter=",", ndmin=2)


LAYOUTS = {
    "float64": lambda a: a,
    "Fortran order": lambda a: np.asfortranarray(a),
    "transposed view": lambda a: np.ascontiguousarray(a.T).T,
    "every other row": lambda a: np.repeat(a, 2, axis=0)[::2],
    "reversed columns view": lambda a: np.ascontiguousarray(a[:, ::-1])[:, ::-1],
    "int32": lambda a: a.astype(np.int32),
    "int64": lambda a: a.astype(np.int64),
    "uint16": lambda a: a.astype(np.uint16),
    "float32": lambda a: a.astype(np.float32),
    "list of lists": lambda a: a.tolist(),
    "DataFrame": lambda a: pd.DataFrame(a),
}


@pytest.mark.parametrize("layout", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_any_dtype_and_strides_give_the_same_doubles(layout):
    values = _air()
    expected = gs.analyse(values, as_frame=False)
    given = layout(values)
    got = gs.analyse(given, as_frame=False)
    for column in NUMBER_COLUMNS:
        assert [x.hex() for x in got[column]] == [x.hex() for x in expected[column]], column


def test_float32_is_widened_exactly():
    values = (_air() / 7).astype(np.float32)
    got = gs.analyse(values)
    assert got["gini"].tolist() == gs.analyse(values.astype(np.float64))["gini"].tolist()


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_contiguous_floats_are_not_copied(monkeypatch, dtype):
    # float32 is widened year by year in the C++, never as a float64 copy of the whole input.
    values = np.ascontiguousarray(_air(), dtype=dtype)
    seen = []
    analyse_block = gs._gini.analyse_block
    monkeypatch.setattr(gs._gini, "analyse_block", lambda v, m: seen.append(v) or analyse_block(v, m))
    gs.analyse(values)
    assert seen[0] is values


@pytest.mark.parametrize("shape", [(12,), (3, 11), (3, 13), (2, 12, 1), (12, 3)])
def test_a_wrong_shape_is_named(shape):
    with pytest.raises(ValueError, match=r"\(n, 12\).*" + str(shape).replace("(", r"\(").replace(")", r"\)")):
        gs.analyse(np.ones(shape))


@pytest.mark.parametrize("values, message", [
    (np.array([["a"] * 12]), "numbers"),
    (np.ones((1, 12), dtype=complex), "numbers"),
])
def test_what_is_not_a_number_is_refused(values, message):
    with pytest.raises(ValueError, match=message):
        gs.analyse(values)


@pytest.mark.parametrize("month", [0, 13, 1.5, "1", True])
def test_a_first_month_outside_the_year_is_refused(month):
    with pytest.raises(ValueError, match="first_month"):
        gs.analyse(_air(), first_month=month)


def test_columns_and_forms():
    frame = gs.analyse(_air())
    assert list(frame.columns) == gs.COLUMNS
    assert gs.COLUMNS[-12:-1] == gs.INDEX_NAMES
    plain = gs.analyse(_air(), indices=False, as_frame=False)
    assert list(plain) == [c for c in gs.COLUMNS if c not in gs.INDEX_NAMES]
    assert all(isinstance(column, np.ndarray) for column in plain.values())
    empty = gs.analyse(np.empty((0, 12)))
    assert list(empty.columns) == gs.COLUMNS and len(empty) == 0
