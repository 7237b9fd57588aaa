"""What the module's tests share: where the samples and gini-report are, and the report's CSV read
back as the module gives it."""

import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

SAMPLE_DATA = pathlib.Path(os.environ.get("GINI_SAMPLE_DATA", pathlib.Path(__file__).parents[2] / "data"))
TEST_DATA = pathlib.Path(os.environ.get("GINI_TEST_DATA", pathlib.Path(__file__).parents[1] / "data"))
# The plain data files among the samples (a first line without a letter, as gini-report tells
# them): the years of twelve values that analyse() takes as they are.
SAMPLES = sorted(
    p for p in SAMPLE_DATA.glob("*.csv") if not any(c.isalpha() for c in p.read_text(errors="replace").split("\n", 1)[0])
)


@pytest.fixture(scope="session")
def gini_report():
    path = os.environ.get("GINI_REPORT")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("GINI_REPORT must name the built gini-report (CTest sets it)")
    return path


def report_csv(gini_report, *args):
    """gini-report's CSV rows as dicts of text."""
    result = subprocess.run([gini_report, *args], capture_output=True, text=True, check=True)
    return list(csv.DictReader(io.StringIO(result.stdout)))


def csv_number(text):
    """A CSV field as the module gives it: the double it reads back as, NaN for an empty field."""
    return float(text) if text != "" else np.nan


def same_double(a, b):
    """Bit for bit, with any NaN equal to any NaN."""
    if np.isnan(a) and np.isnan(b):
        return True
    return float(a).hex() == float(b).hex()


def write(tmp_path, name, text, encoding="utf-8"):
    path = tmp_path / name
    path.write_bytes(text.encode(encoding))
    return path
