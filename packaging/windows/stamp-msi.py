#!/usr/bin/env python3
"""Writes the package code and the two times of a Windows Installer
package's summary information, which wixl fills from a random number and the
clock and has no option to set.

Usage: stamp-msi.py PACKAGE.msi PACKAGE_CODE [SECONDS_SINCE_1970]
Without the time, wixl's times stay.
"""
import sys

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402  (the version is chosen first)

# A FILETIME counts 100-nanosecond steps from 1601-01-01, UTC.
SECONDS_1601_TO_1970 = 11644473600
STEPS_A_SECOND = 10_000_000


def main(path, package_code, epoch=None):
    database = Libmsi.Database.new(path, Libmsi.DbFlags.TRANSACT, None)
    summary = Libmsi.SummaryInfo.new(database, 3)
    summary.set_string(Libmsi.Property.UUID, package_code)
    if epoch is not None:
        filetime = (int(epoch) + SECONDS_1601_TO_1970) * STEPS_A_SECOND
        summary.set_filetime(Libmsi.Property.CREATED_TM, filetime)
        summary.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime)
    summary.persist()
    database.commit()


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
