"""The command line of the checks that read the built tree: the build folder (default
build/test) and how many compilers run at once (--jobs, default one per core)."""
import argparse
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse(name):
    parser = argparse.ArgumentParser(prog=f"scripts/{name}")
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "test"),
                        help="the configured and built build folder")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2,
                        help="compilers at once (default: one per core)")
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    options.jobs = max(1, options.jobs)
    return options
