#!/usr/bin/python3
"""IDX decoding against numpy, in one process, for every element type.

From memory: decodeIDX over the file's bytes against
numpy.frombuffer(bytes, big-endian type, offset=header).astype(int64 or
float64). From a file: decodeIDXFile used at once against
numpy.fromfile(path, big-endian type, offset=header).astype(...).
Both inputs are made before the timing; both results are released after it.
The last column is the floor of any decode into fresh memory: the time to
fault in the result's size as huge pages, one write per 4 KiB.
The two run in turn (each first every other repetition); the ratio is the
median of the per-repetition ratios of our time over numpy's. Beside our
time is the CPU time of the whole process during our decode (a large decode
converts on several threads; numpy's runs on one).

Run (Debian's python3-numpy; the shim from the optimised build), pinned and
holding the bench lock:
  flock /work/bench.lock taskset -c 6,7 /usr/bin/python3 \
    bench/cubefile/idx_vs_numpy.py build/optimised/bench/libcubefile_numpy_shim.so [reps [types]]
(types: names separated by commas, e.g. ubyte,double; all when absent)
"""
import ctypes
import os
import statistics
import struct
import sys
import tempfile
import time

import numpy as np

TYPES = [  # name, code, numpy type in the file, result type
    ("ubyte", 0x08, ">u1", np.int64),
    ("sbyte", 0x09, ">i1", np.int64),
    ("short", 0x0B, ">i2", np.int64),
    ("int", 0x0C, ">i4", np.int64),
    ("float", 0x0D, ">f4", np.float64),
    ("double", 0x0E, ">f8", np.float64),
]


def make(code, dtype):
    """The bench's files: Fashion-MNIST's shape for bytes, else 8 M elements."""
    dims = [60000, 28, 28] if code == 0x08 else [8 << 20]
    n = int(np.prod(dims))
    rng = np.random.default_rng(12345)
    if dtype[1] == "f":
        content = (rng.integers(0, 100000, n) / 7.0).astype(dtype)
    else:
        content = rng.integers(0, 256, n * int(dtype[2]), dtype=np.uint8).view(dtype)
    header = bytes([0, 0, code, len(dims)]) + b"".join(struct.pack(">I", d) for d in dims)
    return header, header + content.tobytes()


def main():
    shim = ctypes.CDLL(os.path.abspath(sys.argv[1]))
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    wanted = sys.argv[3].split(",") if len(sys.argv) > 3 else [t[0] for t in TYPES]
    vp = ctypes.c_void_p
    shim.idx_bytes.restype = vp
    shim.idx_bytes.argtypes = [ctypes.c_char_p, ctypes.c_long]
    shim.idx_bytes_release.argtypes = [vp]
    shim.idx_decode.restype = vp
    shim.idx_decode.argtypes = [vp]
    shim.idx_decode_file.restype = vp
    shim.idx_decode_file.argtypes = [ctypes.c_char_p]
    shim.idx_content.restype = vp
    shim.idx_content.argtypes = [vp, ctypes.POINTER(ctypes.c_long)]
    shim.idx_release.argtypes = [vp]
    shim.idx_fresh_pages.restype = ctypes.c_double
    shim.idx_fresh_pages.argtypes = [ctypes.c_long]

    print(f"load {os.getloadavg()[0]:.1f}, {reps} repetitions; ratio = ours / numpy (median)")
    print(f"{'type':8}" + f"{'memory':>8}{'ours ms':>9}{'cpu ms':>8}{'np ms':>8}" +
          f"{'file':>8}{'ours ms':>9}{'cpu ms':>8}{'np ms':>8}{'floor ms':>10}")
    with tempfile.TemporaryDirectory() as tmp:
        for name, code, dtype, out in (t for t in TYPES if t[0] in wanted):
            header, data = make(code, dtype)
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(data)
            ours_input = shim.idx_bytes(data, len(data))

            def ours_memory():
                return shim.idx_decode(ours_input)

            def ours_file():
                return shim.idx_decode_file(path.encode())

            def np_memory():
                return np.frombuffer(data, dtype, offset=len(header)).astype(out)

            def np_file():
                return np.fromfile(path, dtype, offset=len(header)).astype(out)

            # Both give the same elements.
            for ours in (ours_memory, ours_file):
                h = ours()
                n = ctypes.c_long()
                p = shim.idx_content(h, ctypes.byref(n))
                got = np.ctypeslib.as_array((ctypes.c_char * (8 * n.value)).from_address(p)).view(out)
                assert np.array_equal(got, np_memory()), name
                shim.idx_release(h)

            row = [name]
            for ours, theirs in ((ours_memory, np_memory), (ours_file, np_file)):
                ratios, ts_ours, cpu_ours, ts_np = [], [], [], []
                for r in range(reps):
                    t = {}
                    for which in ((0, 1) if r % 2 == 0 else (1, 0)):
                        start, cpu = time.perf_counter(), time.process_time()
                        result = (ours, theirs)[which]()
                        t[which] = time.perf_counter() - start
                        if which == 0:
                            cpu_ours.append(time.process_time() - cpu)
                        if which == 0:
                            shim.idx_release(result)
                        del result
                    ratios.append(t[0] / t[1])
                    ts_ours.append(t[0])
                    ts_np.append(t[1])
                row += [statistics.median(ratios), 1e3 * statistics.median(ts_ours),
                        1e3 * statistics.median(cpu_ours), 1e3 * statistics.median(ts_np)]
            shim.idx_bytes_release(ours_input)
            elements = (len(data) - len(header)) // int(dtype[2])
            floor = statistics.median(shim.idx_fresh_pages(8 * elements) for _ in range(reps))
            print(f"{row[0]:8}{row[1]:8.2f}{row[2]:9.1f}{row[3]:8.1f}{row[4]:8.1f}"
                  f"{row[5]:8.2f}{row[6]:9.1f}{row[7]:8.1f}{row[8]:8.1f}{1e3 * floor:10.1f}", flush=True)


if __name__ == "__main__":
    main()
