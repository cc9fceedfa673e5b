"""The inputs of tests/compare/compare.py, by name: sound files made by mksample, files this
module damages from them, random files and the bundled samples. Damage and random bytes come
from a seeded random source per input, so the same seed gives the same bytes on every run."""
import random
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

CHECKOUT = Path(__file__).resolve().parents[2]

# The file layouts the damage is aimed at (docs/formats.md: label and prefix, blocks, records).

PREFIX_SIZE = 928
BLOCK_SIZE = 2048
BLOCK_HEADER_SIZE = 32
GAP_SIZE = 4  # between the blocks of a file with the prefix
CALL_SIZE = 42
CALLS_PER_BLOCK = 48
TAXIL_SIZE = 32
TAXIL_PER_BLOCK = 63
TAXIL_END_MARKER = b"\x40" * TAXIL_SIZE

# Label bytes.
LABEL_TYPE, LABEL_YEAR, LABEL_DAY, LABEL_TIME, LABEL_DISK = 0, 5, 6, 8, 18
DETAIL_TYPE_CODE = bytes.fromhex("C6C4")
TAXIL_TYPE_CODE = bytes.fromhex("E3E7")

# Call-record fields as (offset, length).
CALL_FUNCTION_TYPE = (0, 1)
CALL_DATE = (3, 2)
CALL_TIME = (5, 3)
CALL_CALLING = (8, 5)
CALL_INCOMING_TRUNK = (13, 5)
CALL_DIALLED = (18, 9)
CALL_DURATION = (30, 2)
CALL_UNITS = (32, 3)
CALL_OUTGOING_TRUNK = (35, 2)
CALL_OPERATOR = (39, 2)
CALL_DIGIT_FIELDS = (CALL_CALLING, CALL_INCOMING_TRUNK, CALL_DIALLED, CALL_OUTGOING_TRUNK)
CALL_BCD_FIELDS = (CALL_DATE, CALL_TIME, CALL_OPERATOR)
CALL_NUMBER_FIELDS = (CALL_DURATION, CALL_UNITS, (1, 1), (2, 1), (27, 1), (37, 1), (41, 1))
CALL_FIELDS = CALL_DIGIT_FIELDS + CALL_BCD_FIELDS + CALL_NUMBER_FIELDS

# TAXIL-record fields as (offset, length).
TAXIL_DATE = (2, 2)
TAXIL_TIME = (4, 3)
TAXIL_CIRCUIT = (7, 5)
TAXIL_COUNTERS = ((13, 3), (17, 3), (21, 3), (25, 3))
TAXIL_EXTRA = (28, 4)

TAXIL_COLUMNS = ("HEAD_FN", "HEAD_ENTY", "DATE", "TIME", "CIRCUIT_ID", "COUNTER_1", "COUNTER_2",
                 "COUNTER_3", "COUNTER_4", "EXTRA_INFO")
FIELD_NAMES = ("HEAD_FN", "HEAD_ENTY", "CALLING_CAT", "DATE", "TIME", "CALLIN_ID", "NO_ACC_AF",
               "DIALLED_DIGITS", "TRAF_TYP", "SRV_TYP", "BR_CAPAC", "DURATION", "UNITS",
               "OTGP_ID", "ITGP_ID", "RESERV", "OPTR_ID", "OPTR_CLS")  # fields 1-18

# Days of the year worth a date: month ends, the leap day, the label's own day (123) and the
# day after it (the year before), the year's end and past it, and damaged BCD.
REAL_DAYS = ("0001", "0031", "0032", "0059", "0060", "0061", "0122", "0123", "0124", "0200",
             "0365", "0366", "0000", "0367", "0999", "9999")


def bcd(number, digits):
    return bytes.fromhex(f"{number:0{digits}d}")


class SwitchFile:
    """A switch file being damaged: its bytes and where its blocks and records lie."""

    def __init__(self, data, prefix, record_size, per_block, records):
        self.data = bytearray(data)
        self.label = PREFIX_SIZE if prefix else 0
        self.gap = GAP_SIZE if prefix else 0
        self.stride = BLOCK_SIZE + self.gap
        self.record_size = record_size
        self.per_block = per_block
        self.records = records  # the data records, before the end record or marker

    def block_at(self, block):
        return self.label + block * self.stride

    def record_at(self, index):
        block, slot = divmod(index, self.per_block)
        return self.block_at(block) + BLOCK_HEADER_SIZE + self.record_size * slot

    def block_count(self):
        return (len(self.data) - self.label + self.gap) // self.stride

    def put(self, at, data):
        self.data[at:at + len(data)] = data

    def put_field(self, index, place, data):
        offset, length = place
        assert len(data) == length
        self.put(self.record_at(index) + offset, data)

    def set_nibble(self, at, high, value):
        byte = self.data[at]
        self.data[at] = (value << 4) | (byte & 0x0F) if high else (byte & 0xF0) | value

    def set_sequence(self, block, number):
        self.put(self.block_at(block) + 2, bcd(number % 1000000, 6))

    def append_blocks(self, count, first_sequence, fill):
        """Whole blocks after the last: a header with the type code and the next sequence
        numbers, then records of `fill` bytes."""
        type_code = bytes(self.data[self.label:self.label + 2])
        for k in range(count):
            header = type_code + bcd((first_sequence + k) % 1000000, 6)
            self.data += b"\xEE" * self.gap + header.ljust(BLOCK_HEADER_SIZE, b"\0")
            self.data += bytes([fill]) * (BLOCK_SIZE - BLOCK_HEADER_SIZE)


# ---------------------------------------------------------------------------------------------
# Damage. Each takes the file and a seeded random source and changes the file in place.

def flip_bytes(count):
    def damage(f, rng):
        for _ in range(count):
            at = f.record_at(rng.randrange(f.records)) + rng.randrange(f.record_size)
            f.data[at] ^= rng.randrange(1, 256)
    return damage


def random_records(f, rng):
    for index in range(f.records):
        f.put(f.record_at(index), rng.randbytes(f.record_size))


def random_body(f, rng):
    """Random bytes from the end of the label on, sequence numbers and all."""
    start = f.label + BLOCK_HEADER_SIZE
    f.data[start:] = rng.randbytes(len(f.data) - start)


def nibbles(places, values, share):
    """In most records, a share of the nibbles of one of the places set to one of `values`."""
    def damage(f, rng):
        for index in range(f.records):
            if rng.random() < 0.6:
                offset, length = rng.choice(places)
                at = f.record_at(index) + offset
                for nibble in range(2 * length):
                    if rng.random() < share:
                        f.set_nibble(at + nibble // 2, nibble % 2 == 0, rng.choice(values))
    return damage


HEX_LETTERS = range(0xA, 0x10)
FILLER = (0xF,)


def whole_fields_of_filler(places):
    def damage(f, rng):
        for index in rng.sample(range(f.records), f.records // 10):
            offset, length = rng.choice(places)
            f.put(f.record_at(index) + offset, b"\xFF" * length)
    return damage


def exponent_dates(f, rng):
    """BCD day texts with an exponent, a leading letter, a letter after digits."""
    texts = ("1E03", "0D12", "12A4", "A123", "0E99", "9E99", "1D05", "00E9", "FFFF", "0F12")
    for index in range(0, f.records, 3):
        f.put_field(index, CALL_DATE, bytes.fromhex(rng.choice(texts)))
    for index in range(1, f.records, 7):
        f.put_field(index, CALL_TIME, bytes.fromhex(rng.choice(("2A1500", "256199", "0A0B0C",
                                                                "12F459", "FFFFFF"))))


def swapped_function_types(f, rng):
    """Function types 30 and 10 (calling number and incoming trunk trade places), and their
    neighbours, which do not swap."""
    for index in range(f.records):
        if rng.random() < 0.6:
            code = rng.choice((0x30, 0x10, 0x30, 0x10, 0x31, 0x01, 0x20, 0x03))
            f.put_field(index, CALL_FUNCTION_TYPE, bytes([code]))


def zero_dialled_earlier(f, rng):
    """Eighteen zero dialled digits in records before the last block: ordinary calls."""
    last_block_start = (f.block_count() - 1) * CALLS_PER_BLOCK
    for index in rng.sample(range(min(f.records, last_block_start)), 12):
        f.put_field(index, CALL_DIALLED, bytes(9))


def zero_dialled_last_block(f, rng):
    """A zero dialled number a few records before the end, in the last block: the data ends
    there."""
    f.put_field(f.records - 5, CALL_DIALLED, bytes(9))


def ff_records(f, rng):
    """All-FF records inside the data: a few in block 2 and every record of block 5."""
    for index in range(2 * CALLS_PER_BLOCK + 10, 2 * CALLS_PER_BLOCK + 15):
        f.put(f.record_at(index), b"\xFF" * CALL_SIZE)
    for index in range(5 * CALLS_PER_BLOCK, 6 * CALLS_PER_BLOCK):
        f.put(f.record_at(index), b"\xFF" * CALL_SIZE)


def zero_records_block(block):
    def damage(f, rng):
        start = f.block_at(block) + BLOCK_HEADER_SIZE
        f.put(start, bytes(BLOCK_SIZE - BLOCK_HEADER_SIZE))
    return damage


def zero_whole_block(block):
    def damage(f, rng):
        f.put(f.block_at(block), bytes(BLOCK_SIZE))
    return damage


def blank_bytes(block, byte, length, fill):
    """A bad sector of a copy: `length` bytes of `fill` from byte `byte` of block `block` on, the
    gaps between blocks too."""
    def damage(f, rng):
        start = f.block_at(block) + byte
        f.put(start, bytes([fill]) * length)
    return damage


def zero_record(index):
    def damage(f, rng):
        f.put(f.record_at(index), bytes(CALL_SIZE))
    return damage


def blocks_after(count, fill):
    def damage(f, rng):
        f.append_blocks(count, f.block_count() + 1, fill)
    return damage


def bytes_after(size, fill):
    def damage(f, rng):
        f.data += bytes([fill]) * size
    return damage


def real_days(f, rng):
    for index in range(f.records):
        f.put_field(index, CALL_DATE, bytes.fromhex(REAL_DAYS[index % len(REAL_DAYS)]))


def label(year=None, day=None, time_of_day=None, type_code=None, disk=None):
    """Changes label fields, given as hex text."""
    def damage(f, rng):
        for place, text in ((LABEL_YEAR, year), (LABEL_DAY, day), (LABEL_TIME, time_of_day),
                            (LABEL_TYPE, type_code), (LABEL_DISK, disk)):
            if text is not None:
                f.put(f.label + place, bytes.fromhex(text))
    return damage


def all_of(*damages):
    def damage(f, rng):
        for one in damages:
            one(f, rng)
    return damage


def foreign_sequence(block_of):
    """A sequence number that continues no run, in block `block_of(file)`."""
    def damage(f, rng):
        f.set_sequence(block_of(f), 777777)
    return damage


def sequence_from(first):
    def damage(f, rng):
        for block in range(f.block_count()):
            f.set_sequence(block, first + block)
    return damage


def cut(offset_of):
    def damage(f, rng):
        del f.data[offset_of(f):]
    return damage


# Where the cuts of a detail file fall, by name.
DETAIL_CUTS = {
    "cut-prefix": lambda f: 300 if f.label else 0,
    "cut-type-code": lambda f: f.label + 1,
    "cut-label": lambda f: f.label + 20,
    "cut-after-label": lambda f: f.label + BLOCK_HEADER_SIZE,
    "cut-record0": lambda f: f.record_at(3) + 17,
    "cut-block0-end": lambda f: f.block_at(1) - f.gap,
    "cut-gap": lambda f: f.block_at(1) - f.gap + 2,
    "cut-header1": lambda f: f.block_at(1) + 10,
    "cut-record5": lambda f: f.record_at(5 * CALLS_PER_BLOCK + 10) + 5,
    "cut-4095": lambda f: 4095,
    "cut-4096": lambda f: 4096,
    "cut-last-block": lambda f: f.block_at(f.block_count() - 1) + 500,
    "cut-end-record": lambda f: f.record_at(f.records) + 20,
}

DETAIL_DAMAGES = {
    **{name: cut(offset) for name, offset in DETAIL_CUTS.items()},
    "flipped-1": flip_bytes(100),
    "flipped-2": flip_bytes(400),
    "flipped-3": flip_bytes(2000),
    "random-records-1": random_records,
    "random-records-2": random_records,
    "random-body": random_body,
    "filler": all_of(nibbles(CALL_FIELDS, FILLER, 0.4), whole_fields_of_filler(CALL_FIELDS)),
    "hex-letters": nibbles(CALL_FIELDS, HEX_LETTERS, 0.3),
    "exponent-dates": exponent_dates,
    "swapped": swapped_function_types,
    "zero-dialled-earlier": zero_dialled_earlier,
    "zero-dialled-last-block": zero_dialled_last_block,
    "ff-records": ff_records,
    "zero-records-block": zero_records_block(4),
    "zero-whole-block": zero_whole_block(7),
    "zero-blocks-after": blocks_after(3, 0x00),
    "ff-blocks-after": blocks_after(2, 0xFF),
    "zero-bytes-after": bytes_after(5000, 0x00),
    "hole-whole-blocks": blank_bytes(5, 0, 16384, 0x00),
    "hole-mid-block": blank_bytes(5, 1000, 16384, 0x00),
    "ff-hole-mid-block": blank_bytes(5, 1000, 8000, 0xFF),
    "zero-record": zero_record(100),
    "real-days": real_days,
    "label-leap": all_of(label(year="04", day="0366"), real_days),
    "label-jan1": all_of(label(day="0001"), real_days),
    "label-y00": label(year="00", day="0060"),
    "label-y99": label(year="99"),
    "label-bad-time": label(time_of_day="2A1500"),
    "label-exponent-day": label(day="1E05"),
    "label-letter-day": label(day="01A3"),
    "label-taxil-code": label(type_code="E3E7"),
    "label-no-code": label(type_code="0000"),
    "label-disk": label(disk="FC"),
    "sequence-break": foreign_sequence(lambda f: 10),
    "sequence-blank": lambda f, rng: f.put(f.block_at(10) + 2, bytes(3)),
    "sequence-last-broken": foreign_sequence(lambda f: f.block_count() - 1),
    "sequence-tail-foreign": all_of(*(foreign_sequence(lambda f, k=k: f.block_count() - k)
                                    for k in (1, 2, 3))),
    "sequence-first-letters": lambda f, rng: f.put(f.label + 2, bytes.fromhex("A1B2C3")),
    "sequence-wrap": sequence_from(999990),
}

TAXIL_CUTS = {
    "cut-prefix": lambda f: 500,
    "cut-label": lambda f: PREFIX_SIZE + 12,
    "cut-records-start": lambda f: f.record_at(0),
    "cut-record": lambda f: f.record_at(5) + 10,
    "cut-block0-end": lambda f: f.block_at(1) - f.gap,
    "cut-gap": lambda f: f.block_at(1) - 2,
    "cut-header1": lambda f: f.block_at(1) + 10,
    "cut-end-marker": lambda f: f.record_at(f.records) + 20,
    "cut-after-end": lambda f: f.record_at(f.records) + TAXIL_SIZE,
}


def taxil_partial_markers(f, rng):
    """Records holding 40 in some bytes or all but one: ordinary records."""
    for index in range(0, f.records, 9):
        record = bytearray(TAXIL_END_MARKER)
        for at in rng.sample(range(TAXIL_SIZE), rng.choice((1, 5, 16, 31))):
            record[at] = rng.randrange(256)
        if bytes(record) == TAXIL_END_MARKER:
            record[0] = 0x41
        f.put(f.record_at(index), bytes(record))


def taxil_marker_at(index):
    def damage(f, rng):
        f.put(f.record_at(index), TAXIL_END_MARKER)
    return damage


def taxil_real_days(f, rng):
    for index in range(f.records):
        f.put_field(index, TAXIL_DATE, bytes.fromhex(REAL_DAYS[index % len(REAL_DAYS)]))


TAXIL_FIELDS = (TAXIL_DATE, TAXIL_TIME, TAXIL_CIRCUIT, TAXIL_EXTRA) + TAXIL_COUNTERS

TAXIL_DAMAGES = {
    **{name: cut(offset) for name, offset in TAXIL_CUTS.items()},
    "flipped-1": flip_bytes(100),
    "flipped-2": flip_bytes(1500),
    "random-records-1": random_records,
    "random-records-2": random_records,
    "random-body": random_body,
    "hex-letters": nibbles(TAXIL_FIELDS, HEX_LETTERS, 0.3),
    "filler": nibbles(TAXIL_FIELDS, FILLER, 0.5),
    "partial-markers": taxil_partial_markers,
    "marker-in-middle": taxil_marker_at(100),
    "zero-records": lambda f, rng: f.put(f.record_at(0), bytes(TAXIL_SIZE * 200)),
    "real-days": taxil_real_days,
    "label-leap": all_of(label(year="04", day="0366"), taxil_real_days),
    "label-bad-time": label(time_of_day="2A1500"),
    "label-exponent-day": label(day="1E05"),
    "label-detail-code": label(type_code="C6C4"),
    "label-no-code": label(type_code="0000"),
}


# ---------------------------------------------------------------------------------------------
# The inputs, by the names the case list gives them.

@dataclass
class SoundDetail:
    records: int
    days: int = 3
    prefix: bool = True
    end: bool = True
    cycle: bool = False  # one date after the other on every call

    def mksample(self, out):
        args = ["detail", str(out), "--records", str(self.records), "--days", str(self.days)]
        return (args + ([] if self.prefix else ["--no-prefix"]) + ([] if self.end else ["--no-end"])
                + (["--cycle"] if self.cycle else []))

    def damageable(self, data):
        return SwitchFile(data, self.prefix, CALL_SIZE, CALLS_PER_BLOCK, self.records)


@dataclass
class SoundTaxil:
    records: int
    end: bool = True

    def mksample(self, out):
        return ["taxil", str(out), "--records", str(self.records)] + ([] if self.end else
                                                                       ["--no-end"])

    def damageable(self, data):
        return SwitchFile(data, True, TAXIL_SIZE, TAXIL_PER_BLOCK, self.records)


SOUND_INPUTS = {
    "detail": SoundDetail(1000),
    "detail-np": SoundDetail(1000, prefix=False),
    "detail-small": SoundDetail(100),
    "detail-empty": SoundDetail(0),
    "detail-47": SoundDetail(47),  # the end record in the last place of block 0
    "detail-48": SoundDetail(48),  # the end record alone in block 1
    "detail-1day": SoundDetail(500, days=1),
    "detail-40days": SoundDetail(5000, days=40),
    "detail-cycle-2": SoundDetail(3000, days=2, cycle=True),
    "detail-cycle-20": SoundDetail(5000, days=20, cycle=True),
    "detail-big": SoundDetail(60000, days=10),
    "detail-big-np": SoundDetail(60000, days=10, prefix=False),
    "detail-noend": SoundDetail(1000, end=False),
    "detail-np-noend": SoundDetail(1000, prefix=False, end=False),
    "detail-noend-47": SoundDetail(47, end=False),
    "detail-noend-48": SoundDetail(48, end=False),
    "taxil": SoundTaxil(1000),
    "taxil-small": SoundTaxil(10),
    "taxil-empty": SoundTaxil(0),
    "taxil-62": SoundTaxil(62),  # the end marker in the last place of block 0
    "taxil-63": SoundTaxil(63),  # the end marker alone in block 1
    "taxil-big": SoundTaxil(30000),
    "taxil-noend": SoundTaxil(1000, end=False),
}

SAMPLE_INPUTS = {"sample-file0001": "file0001.dat", "sample-file0002": "file0002.dat",
                 "sample-taxil0001": "taxil0001.dat"}


@dataclass
class Damaged:
    base: str  # a sound input
    damage: Callable[[SwitchFile, random.Random], None]


def damaged_inputs():
    inputs = {}
    for name, damage in DETAIL_DAMAGES.items():
        inputs[f"detail.{name}"] = Damaged("detail", damage)
        inputs[f"detail-np.{name}"] = Damaged("detail-np", damage)
    for name, damage in TAXIL_DAMAGES.items():
        inputs[f"taxil.{name}"] = Damaged("taxil", damage)
    return inputs


DAMAGED_INPUTS = damaged_inputs()


def random_bytes_input(size):
    return lambda rng: rng.randbytes(size)


def random_switch_input(type_code, size):
    """Random bytes behind a prefix and a type code: a label of random digits."""
    def make(rng):
        data = bytearray(rng.randbytes(size))
        data[PREFIX_SIZE:PREFIX_SIZE + 2] = type_code
        return bytes(data)
    return make


RANDOM_INPUTS = {
    "random-1": random_bytes_input(50000),
    "random-2": random_bytes_input(5000),
    "random-3": random_bytes_input(200000),
    "random-detail-1": random_switch_input(DETAIL_TYPE_CODE, 60000),
    "random-detail-2": random_switch_input(DETAIL_TYPE_CODE, 9000),
    "random-taxil-1": random_switch_input(TAXIL_TYPE_CODE, 60000),
    "empty": lambda rng: b"",
}

NAMES = frozenset(SOUND_INPUTS) | set(SAMPLE_INPUTS) | set(DAMAGED_INPUTS) | set(RANDOM_INPUTS)


def seeded(seed, name):
    return random.Random(f"{seed}:{name}")


def make(names, folder, mksample, seed):
    """Writes the named inputs into `folder` as NAME.dat; returns {name: path}."""
    sound_bytes = {}

    def sound(name):
        if name not in sound_bytes:
            scratch = folder / f"{name}.mksample"
            subprocess.run([str(mksample)] + SOUND_INPUTS[name].mksample(scratch), check=True,
                           stdout=subprocess.DEVNULL)
            sound_bytes[name] = scratch.read_bytes()
            scratch.unlink()
        return sound_bytes[name]

    paths = {}
    for name in names:
        if name in SOUND_INPUTS:
            data = sound(name)
        elif name in SAMPLE_INPUTS:
            data = (CHECKOUT / "samples" / SAMPLE_INPUTS[name]).read_bytes()
        elif name in DAMAGED_INPUTS:
            made = DAMAGED_INPUTS[name]
            damaged = SOUND_INPUTS[made.base].damageable(sound(made.base))
            made.damage(damaged, seeded(seed, name))
            data = bytes(damaged.data)
        else:
            data = RANDOM_INPUTS[name](seeded(seed, name))
        paths[name] = folder / f"{name}.dat"
        paths[name].write_bytes(data)
    return paths
