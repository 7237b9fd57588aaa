"""read: the batch report's readers, and report and summary on what they read."""

import warnings

import numpy as np
import pytest

import gini_seasonality as gs
from conftest import SAMPLES, TEST_DATA, csv_number, report_csv, same_double, write

INPUTS = TEST_DATA / "inputs"

# Files of every layout with the options gini-report is given for them.
READS = {
    "dated": ("airpassengers-dated.csv", {}),
    "dated from October": ("airpassengers-dated.csv", {"season_start": 10}),
    "semicolons and flags": ("nights-semicolon.csv", {}),
    "one series of two": ("nights-semicolon.csv", {"series": "Bergen"}),
    "series column": ("series-column.csv", {"decimal_comma": True}),
    "shuffled rows": ("shuffled.csv", {}),
    "store opened in April": ("stores-april.csv", {}),
    "two tables with a gap": ("two-tables.csv", {}),
    "yearbook table": ("yearbook-table.csv", {}),
    "first two years": ("airpassengers-dated.csv", {"years": 2}),
    "marks stated": ("nights-semicolon.csv", {"decimal": ",", "thousands": "."}),
    "SDMX-CSV with flags": ("nights-sdmx.csv", {}),
    "SDMX-CSV chosen, one series": ("nights-sdmx.csv", {"input": "sdmx", "series": "NR / FOR / AT"}),
    "Eurostat TSV with flags": ("nights-eurostat.tsv", {"input": "eurostat"}),
}


def command_line(options):
    args = []
    for name, value in options.items():
        flag = "--" + name.replace("_", "-")
        if value is True:
            args.append(flag)
        elif isinstance(value, list):
            # A list of names as the command line takes it: a CSV record.
            args += [flag, ",".join(f'"{v}"' if "," in v else v for v in value)]
        else:
            args += [flag, str(value)]
    return args


@pytest.mark.parametrize("name, options", READS.values(), ids=READS.keys())
def test_report_of_read_is_the_command_lines(gini_report, name, options):
    path = INPUTS / name
    rows = report_csv(gini_report, "--csv", "--indices", *command_line(options), str(path))
    got = gs.report(gs.read(path, **options))
    assert len(got) == len(rows) > 0
    for i, row in enumerate(rows):
        for column in ("series", "year", "lowest", "highest", "note"):
            assert got[column][i] == row[column], (i, column)
        for column in gs.COLUMNS:
            if column not in ("lowest", "highest", "note"):
                assert same_double(got[column][i], csv_number(row[column])), (i, column)


def test_plain_file_reads_as_analyse_takes_it():
    sample = SAMPLES[0]
    frame = gs.read(sample)
    values = np.loadtxt(sample, delimiter=",", ndmin=2)
    assert (frame[gs.MONTH_COLUMNS].to_numpy() == values).all()
    assert frame["year"].tolist() == [str(i) for i in range(1, len(values) + 1)]
    assert (frame["series"] == "").all() and (frame["note"] == "").all()


def test_gap_years_have_nan_months_and_the_note():
    frame = gs.read(INPUTS / "stores-april.csv")
    harbour = frame[frame["series"] == "Harbour"].iloc[0]
    assert harbour["note"] == "not covered: JAN\u2013MAR"
    assert np.isnan(harbour[gs.MONTH_COLUMNS].to_numpy(float)).all()
    oslo = gs.read(INPUTS / "two-tables.csv")
    gap = oslo[(oslo["series"] == "Oslo") & (oslo["year"] == "2020")].iloc[0]
    assert gap["note"] == "missing: MAR"


def test_season_labels_and_order():
    frame = gs.read(INPUTS / "airpassengers-dated.csv", season_start=10)
    first = frame.iloc[0]
    assert first["year"] == "1948/49" and first["start_year"] == 1948 and first["first_month"] == 10
    assert first["note"].startswith("not covered: OCT")


ERRORS = {
    "the same month twice": ("duplicate-month.csv", {}, r"duplicate-month\.csv: lines 3 and 5 both hold 1950-02"),
    "text in a number column": ("text-cell.csv", {}, r'text-cell\.csv: line 3, column "sales": "1x3"'),
    "a series the file lacks": ("nights-semicolon.csv", {"series": "Tromso"}, "Tromso"),
    "a date column the file lacks": ("nights-semicolon.csv", {"date_column": "when"}, "when"),
    "no such file": ("no-such-file.csv", {}, r"no-such-file\.csv"),
    "a long file's value column it lacks": ("airpassengers-dated.csv", {"input": "long", "value_column": "nope"},
                                            "nope"),
    "a dated file read as SDMX-CSV": ("airpassengers-dated.csv", {"input": "sdmx"}, "has no TIME_PERIOD column"),
    "a dated file read as Eurostat's": ("airpassengers-dated.csv", {"input": "eurostat"},
                                        "is not a Eurostat heading"),
}


@pytest.mark.parametrize("name, options, message", ERRORS.values(), ids=ERRORS.keys())
def test_errors_carry_the_readers_message(gini_report, name, options, message):
    import subprocess
    path = INPUTS / name
    with pytest.raises(ValueError, match=message) as raised:
        gs.read(path, **options)
    result = subprocess.run([gini_report, "--csv", *command_line(options), str(path)], capture_output=True, text=True)
    assert result.returncode == 1
    assert str(raised.value) in result.stderr


@pytest.mark.parametrize("options, message", [
    ({"input": "xml"}, "give plain, dated, table, long, sdmx, eurostat or wide"),
    ({"season_start": 13}, "season_start"),
    ({"decimal": ";"}, "is not a decimal mark"),
    ({"decimal": ",", "thousands": ","}, "thousands cannot be the decimal mark"),
    ({"min_days": 20}, "applies with --aggregate"),
    ({"date_format": "%Q"}, "--date-format"),
    ({"decimal_comma": True, "decimal": "."}, "--decimal . contradicts --decimal-comma"),
    ({"decimal_comma": True, "thousands": ","}, "cannot be the decimal mark as well"),
])
def test_options_outside_their_range(options, message):
    with pytest.raises(ValueError, match=message):
        gs.read(SAMPLES[0], **options)


# Values of the readers' options, each taken or refused alike by the command line and read(): one
# function parses them for both, so a value one front end takes and the other refuses is a bug.
OPTION_VALUES = {
    "decimal comma": {"decimal": ","},
    "decimal semicolon": {"decimal": ";"},
    "no grouping": {"thousands": "none"},
    "no-break space": {"thousands": "\u00a0"},
    "grouping x": {"thousands": "x"},
    "comma twice": {"decimal_comma": True, "thousands": ","},
    "decimal point against comma": {"decimal_comma": True, "decimal": "."},
    "decimal comma, period between thousands": {"decimal_comma": True, "thousands": "."},
    "skip 0": {"skip": 0},
    "skip a fraction": {"skip": 1.5},
    "skip a word": {"skip": "two"},
    "max gap a word": {"input": "dated", "max_gap_years": "ten"},
    "max gap 0": {"max_gap_years": 0},
    "max gap a fraction": {"max_gap_years": 2.5},
    "aggregate median": {"aggregate": "median"},
    "min days without aggregate": {"min_days": 20},
    "min days 32": {"aggregate": "sum", "min_days": 32},
    "encoding windows-1252": {"encoding": "windows-1252"},
    "encoding klingon": {"encoding": "klingon"},
    "date format %Q": {"date_format": "%Q"},
    "date format ISO": {"date_format": "%Y-%m"},
    "layout xml": {"input": "xml"},
    "no value column": {"value_column": ""},
    "a series by name": {"series": "VALUE"},
    "a series with a comma": {"series": ["Sales, north"]},
    "two series, one missing": {"series": ["VALUE", "Oslo"]},
    "two years": {"years": 2},
}


@pytest.mark.parametrize("options", OPTION_VALUES.values(), ids=OPTION_VALUES.keys())
def test_the_command_line_and_read_take_the_same_option_values(gini_report, options):
    import subprocess
    path = INPUTS / "airpassengers-dated.csv"
    result = subprocess.run([gini_report, "--csv", *command_line(options), str(path)], capture_output=True,
                            text=True)
    try:
        frame = gs.read(path, **options)
    except ValueError as raised:
        assert result.returncode != 0, f"read() refused what the command line took: {raised}"
        assert str(raised) in result.stderr
        return
    assert result.returncode == 0, f"read() took what the command line refused: {result.stderr}"
    rows = report_csv(gini_report, "--csv", *command_line(options), str(path))
    assert len(frame) == len(rows)


def test_a_notice_is_a_warning():
    with pytest.warns(UserWarning, match="Flag note"):
        gs.read(INPUTS / "nights-semicolon.csv")


def test_a_spreadsheets_bom_and_crlf(tmp_path):
    path = write(tmp_path, "sales.csv", "\ufeffDATE,sales\r\n" + "".join(
        f"2020-{m:02d},{m}\r\n" for m in range(1, 13)), encoding="utf-8")
    frame = gs.read(path)
    assert frame["series"].tolist() == ["sales"]
    assert frame[gs.MONTH_COLUMNS].to_numpy().tolist() == [list(map(float, range(1, 13)))]


def test_summary_counts_and_trend():
    frame = gs.read(INPUTS / "two-tables.csv")
    got = gs.summary(frame).set_index("series")
    report = gs.report(frame)
    for series, row in got.iterrows():
        years = report[report["series"] == series]
        analysed = years[years["gini"].notna()]
        assert row["years_analysed"] == len(analysed)
        assert row["years_skipped"] == len(years) - len(analysed)
        assert row["gini_mean"] == pytest.approx(analysed["gini"].mean(), rel=1e-12)
        assert row["gini_max"] == analysed["gini"].max()
        assert row["gini_max_year"] == analysed.loc[analysed["gini"].idxmax(), "year"]


SUMMARY_NUMBERS = ["sen_slope", "sen_lower", "sen_upper", "mann_kendall_s", "mann_kendall_z", "mann_kendall_p",
                   "friedman", "friedman_p", "kendall_w", "profile_gini", "walsh_lawler", "peak_years"]
SUMMARY_TEXTS = ["trend_verdict", "season_verdict", "regime", "peak_month", "note"]


@pytest.mark.parametrize("name, options", READS.values(), ids=READS.keys())
def test_summary_statistics_are_the_command_lines(gini_report, name, options):
    path = INPUTS / name
    rows = report_csv(gini_report, "--csv", "--summary", *command_line(options), str(path))
    got = gs.summary(gs.read(path, **options))
    assert got["series"].tolist() == [row["series"] for row in rows]
    profile = [name for name in rows[0] if name.startswith("profile_") and name != "profile_gini"]
    for (_, mine), theirs in zip(got.iterrows(), rows):
        assert mine["years_analysed"] == int(theirs["years_analysed"])
        assert mine["years_skipped"] == int(theirs["years_skipped"])
        for column in SUMMARY_NUMBERS + profile:
            assert same_double(mine[column], csv_number(theirs[column])), column
        for column in SUMMARY_TEXTS:
            assert mine[column] == theirs[column], column


def test_summary_slope_is_least_squares():
    frame = gs.read(INPUTS / "airpassengers-dated.csv")
    row = gs.summary(frame).iloc[0]
    report = gs.report(frame)
    analysed = report[report["gini"].notna()]
    years = frame.loc[analysed.index, "start_year"].to_numpy(float)
    slope = np.polyfit(years, analysed["gini"].to_numpy(), 1)[0]
    assert row["gini_slope"] == pytest.approx(slope, rel=1e-9)
    assert row["trend_from"] == "1949" and row["trend_to"] == "1960"
    assert row["gini_change"] == pytest.approx(slope * 11, rel=1e-9)


def test_a_frame_made_by_hand_with_a_nan_month_gets_the_gap_note():
    frame = gs.read(SAMPLES[0]).head(2).copy()
    frame.loc[1, "m3"] = np.nan
    got = gs.report(frame)
    assert got["note"].tolist() == ["", "missing: MAR"]
    assert np.isnan(got["gini"][1])


@pytest.mark.parametrize("name, options", READS.values(), ids=READS.keys())
def test_sniff_states_what_read_decides(name, options):
    path = INPUTS / name
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        stated = gs.sniff(path, **options)
        assert "input" in stated
        assert {k: v for k, v in stated.items() if k in options} == options
        alone = gs.read(path, **options)
        again = gs.read(path, **stated)
    assert alone.equals(again)


def test_sniff_names_the_cell_that_settles_the_marks(tmp_path):
    rows = "".join(f"2019-{m:02d};{100 + m}.235\r\n" for m in range(1, 13))
    path = write(tmp_path, "index.csv", "\ufeffMonat;Index\r\n" + rows + "2020-01;99.85\r\n")
    assert gs.sniff(path) == {"input": "dated", "date_column": "Monat", "decimal": ".", "thousands": ","}
    with pytest.raises(ValueError, match="ambiguous.*--decimal"):
        gs.sniff(write(tmp_path, "ambiguous.csv", "Monat;Index\r\n" + rows))


JAPANESE = "年月,宿泊者数\r\n" + "".join(f"2019-{m:02d},{15000 + 100 * m}\r\n" for m in range(1, 13))


@pytest.mark.parametrize("encoding, options, message", [
    ("shift_jis", {}, r"guests\.csv: line 1, field 1: .* is not UTF-8 text; give --encoding shift_jis \(or gb18030\)"),
    ("shift_jis", {"encoding": "euc-kr"}, r"guests\.csv: line 1: .* is not euc-kr text \(--encoding euc-kr\)"),
    ("gb18030", {"input": "dated"}, r"guests\.csv: line 1, field 1: .* give --encoding gb18030"),
], ids=["Shift_JIS not stated", "Shift_JIS read as EUC-KR", "GB18030 read as dated"])
def test_text_not_in_the_encoding_read_is_a_value_error(tmp_path, encoding, options, message):
    # The reader's message with file and line, never a UnicodeDecodeError from names kept as bytes.
    path = write(tmp_path, "guests.csv", JAPANESE, encoding=encoding)
    with pytest.raises(ValueError, match=message):
        gs.read(path, **options)


def test_an_encoding_iconv_converts(tmp_path):
    path = write(tmp_path, "guests.csv", JAPANESE, encoding="shift_jis")
    frame = gs.read(path, encoding="shift_jis")
    assert frame["series"].tolist() == ["宿泊者数"]
    assert frame[gs.MONTH_COLUMNS].to_numpy().tolist() == [[15000.0 + 100 * m for m in range(1, 13)]]
    with pytest.raises(ValueError, match='"klingon" is not an encoding iconv converts'):
        gs.read(path, encoding="klingon")


# Names as R's write.csv quotes them, holding what a CSV reader stumbles on and what a
# spreadsheet would run as a formula.
HOSTILE = ['"=HYPERLINK(""http://x"")"', '"+1"', '"-2"', '"@SUM(A1)"', '"line\r\nend"', '"cr\ronly"', '"esc\x1b[2J"',
           '"tab\tin"']
# Line breaks inside quotes are the name's own, kept as they are (RFC 4180).
SHOWN = ["'=HYPERLINK(\"http://x\")", "'+1", "'-2", "'@SUM(A1)", "line\r\nend", "cr\ronly", "esc\ufffd[2J", "tab\tin"]


@pytest.mark.parametrize("options", [["--csv"], ["--csv", "--indices"], ["--csv", "--summary"]])
def test_every_csv_reads_back_in_python_and_pandas(tmp_path, gini_report, options):
    import csv
    import io
    import subprocess

    import pandas as pd
    lines = ['"date",' + ",".join(HOSTILE)]
    for month in range(1, 13):
        lines.append(f'"2019-{month:02d}",' + ",".join(str(month + k) for k in range(len(HOSTILE))))
    path = write(tmp_path, "hostile.csv", "\r\n".join(lines) + "\r\n")
    out = subprocess.run([gini_report, *options, path], capture_output=True, check=True).stdout
    rows = list(csv.DictReader(io.StringIO(out.decode("utf-8"), newline="")))
    assert [row["series"] for row in rows] == SHOWN
    frame = pd.read_csv(io.BytesIO(out), keep_default_na=False)
    assert list(frame["series"]) == SHOWN


@pytest.mark.parametrize("columns", [["year", "month"], ["month", "year"]], ids=["year first", "month first"])
def test_a_pivot_table_written_by_pandas_reads_back(tmp_path, columns):
    # pandas writes pivot_table's column levels a line each, then the index's names: a file wide
    # by time, whose rows are series and whose columns are months.
    pd = pytest.importorskip("pandas")
    rows = [(region, year, month, float(month * (2 if region == "North" else 1)) + 0.5)
            for region in ("North", "South") for year in (2019, 2020) for month in range(1, 13)]
    frame = pd.DataFrame(rows, columns=["region", "year", "month", "value"])
    path = tmp_path / "pivot.csv"
    frame.pivot_table(index="region", columns=columns, values="value").to_csv(path)
    assert gs.sniff(path) == {"input": "wide", "decimal": "."}
    read = gs.read(path)
    assert list(read["series"]) == ["North", "South", "North", "South"]
    north = read[(read["series"] == "North") & (read["year"] == "2020")]
    assert [north[f"m{m}"].iloc[0] for m in range(1, 13)] == [2 * m + 0.5 for m in range(1, 13)]
