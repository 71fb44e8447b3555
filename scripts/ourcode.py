"""Tells frames of our code from frames of Qt and the system libraries in
sanitizer reports; scripts/lsan-reports and scripts/tsan-reports both ask
it, so the two agree on what is ours.

A frame is ours when its source file is a file of src/, tests/, devsite/
or bench/ of this checkout, however the compiler wrote its path: relative
(src/..., ../src/..., as ccache rewrites them under CCACHE_BASEDIR) or
absolute (a plain cmake --build, or another checkout of the same tree); or
when its module is a program or library built inside this checkout.
"""
import os
import re

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
OUR_DIRS = ('src', 'tests', 'devsite', 'bench')

_LINE = re.compile(r':\d+(:\d+)?$')


def strip_line(path):
    """The file of a location written as file:line or file:line:column."""
    return _LINE.sub('', path or '')


def is_our_file(path):
    path = strip_line(path)
    if not path or path == '<null>' or 'libsanitizer' in path:
        return False
    parts = os.path.normpath(path).split(os.sep)
    for i, part in enumerate(parts):
        if part in OUR_DIRS and os.path.isfile(os.path.join(ROOT, *parts[i:])):
            return True
    return False


def is_our_module(path):
    # A module named without its folder (ThreadSanitizer writes them so)
    # says nothing of where it was built.
    if not path or not os.path.isabs(path):
        return False
    return os.path.realpath(path).startswith(ROOT + os.sep)


def is_ours(where, module=''):
    """True for a frame whose file (where) or module is ours."""
    return is_our_file(where) or is_our_module(module)
