#!/usr/bin/env python3
"""The sanitizer runs' readers (scripts/lsan-reports, scripts/tsan-reports)
and scripts/tsan.supp on fixture logs.

The fixtures' frames of ours name this very file (@OURS@), written as a
compiler may write it: relative as ccache rewrites paths, or absolute from
a checkout somewhere else; either way it is a file of tests/ in this tree.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.realpath(os.path.join(HERE, '..', '..'))
FIXTURES = os.path.join(HERE, 'fixtures')
THIS = 'tests/scripts/test_reports.py'

PATHS = {
    'relative': THIS,
    'relative to the build': '../' + THIS,
    'absolute, another checkout': '/home/builder/inkfox/' + THIS,
    'absolute, this checkout': os.path.join(ROOT, THIS),
}


def run(script, fixture, ours, edit=None):
    with open(os.path.join(FIXTURES, fixture)) as f:
        text = f.read().replace('@OURS@', ours)
    if edit:
        text = edit(text)
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, fixture)
        with open(log, 'w') as f:
            f.write(text)
        # From another folder, as scripts/test runs them.
        done = subprocess.run([sys.executable, os.path.join(ROOT, 'scripts', script), log],
                              capture_output=True, text=True, cwd=tmp)
    return done.returncode, done.stdout


def lose_stack(title, text):
    """The text with the stack under that title lost from the sanitizer's
    history, as a long run shows it."""
    return re.sub('(' + re.escape(title) + r'\n)(    #.*\n)*', r'\1    [failed to restore the stack]\n', text)


class ThreadReports(unittest.TestCase):

    def check_carried_rows(self, rows):
        """Each row: (fixture, edit, exit status, the count line, the texts
        the reader names), run with our frames under every kind of path."""
        for row, (fixture, edit, want, counted, named) in rows.items():
            for name, ours in PATHS.items():
                with self.subTest(row=row, path=name):
                    code, out = run('tsan-reports', fixture, ours, edit)
                    self.assertTrue(out.startswith('0 reports name our code, '), out)
                    self.assertIn(counted, out)
                    for text in named:
                        self.assertIn(text, out)
                    self.assertEqual(code, want, out)

    def test_race_in_our_code_fails_by_any_path(self):
        for name, ours in PATHS.items():
            with self.subTest(path=name):
                code, out = run('tsan-reports', 'tsan-counter.log', ours)
                self.assertTrue(out.startswith('1 reports name our code, 0 reach it'), out)
                self.assertIn('count()  ' + ours.rsplit(':', 1)[0], out)
                self.assertEqual(code, 1)

    def test_wait_condition_of_ours_fails(self):
        for name, ours in PATHS.items():
            with self.subTest(path=name):
                code, out = run('tsan-reports', 'tsan-waitcondition-ours.log', ours)
                self.assertTrue(out.startswith('1 reports name our code'), out)
                self.assertIn('Gate::~Gate()', out)
                self.assertEqual(code, 1)

    def test_wait_condition_of_qt_lies_inside_qt(self):
        # Qt wakes its own (a thread's end) with nothing of ours under it;
        # the other side is our delete of the thread.
        # The sleep the sanitizer names when it guesses the two sides were
        # ordered by one ("As if synchronized via sleep") is where the
        # report came from, not a side of it.
        for fixture in ('tsan-waitcondition-qt.log', 'tsan-waitcondition-qt-sleep.log'):
            with self.subTest(fixture=fixture):
                code, out = run('tsan-reports', fixture, PATHS['relative'])
                self.assertTrue(out.startswith('0 reports name our code, 0 reach it only as the caller of Qt or in '
                                               'their context, 1 lie wholly inside'), out)
                self.assertEqual(code, 0)


    def test_every_section_is_read_by_what_it_is(self):
        rows = {
            # Both acquisitions of the cycle are ours; the sections that
            # carry them start with "Mutex M".
            'a lock-order inversion in our code': ('tsan-lockorder-ours.log', 'lock-order-inversion', 'forward()'),
            # Qt waits alone on one side, but the memory is our object's,
            # which our destructor wrote on the other.
            'our data beside a wait condition of Qt': ('tsan-waitcondition-ourdata.log', 'data race',
                                                       'Queue::~Queue()'),
        }
        for row, (fixture, kind, function) in rows.items():
            for name, ours in PATHS.items():
                with self.subTest(row=row, path=name):
                    code, out = run('tsan-reports', fixture, ours)
                    self.assertTrue(out.startswith('1 reports name our code, 0 reach it'), out)
                    self.assertIn(kind, out)
                    self.assertIn(function, out)
                    self.assertEqual(code, 1)

    def test_a_race_carried_through_qt_fails_unless_it_fits_a_hand_over_of_qts(self):
        # A text member of ours appended through Qt's functions on a pool
        # job and copied through them on the main thread: no side keeps a
        # frame of ours, only the memory's and the thread's creation do.
        carried = 'tsan-qt-carried.log'
        ours_made = re.compile(r'(allocated by main thread:\n.*\n).*\n.*\n', re.M)
        qt_made = '\\1    #1 QArrayData::allocate(QArrayData**) <null> (libQt6Core.so.6+0x10a1f0)\n'
        rows = {
            'a member of ours': (carried, None, 1, '1 of those reaching our code through Qt fit no hand-over',
                                 ('memory: allocated by our code', 'context: main')),
            # The same sides on a block Qt allocated: Qt's own data.
            'the same sides on memory of Qt\'s': (carried, lambda t: ours_made.sub(qt_made, t), 0,
                                                 '0 of those reaching our code through Qt fit no hand-over',
                                                 ("rule: a library's own memory",)),
            # Memory the report does not place is never taken for Qt's.
            'memory not told': (carried, lambda t: t.replace('Location is heap block',
                                                             'Location is stack of thread T3, block'), 1,
                                '1 of those reaching our code through Qt fit no hand-over',
                                ('memory: not told by the report',)),
            'Qt\'s hand-overs of its own data': ('tsan-qt-handovers.log', None, 0,
                                                 '0 of those reaching our code through Qt fit no hand-over',
                                                 ("rule: Qt's last release of its counted data",
                                                  "rule: a library's own memory", 'context: Shelf::fill()')),
            # Qt's event loops: a glib wake-up descriptor made on the
            # network thread and written by a post from the main thread; a
            # queued call made by a post and deleted by the receiving
            # thread, whose report has no location (the side that made it
            # tells); a delivered event deleted whose maker's stack is lost.
            'Qt\'s event loops': ('tsan-qt-events.log', None, 0,
                                  '0 of those reaching our code through Qt fit no hand-over',
                                  ("rule: a library's own memory", "rule: Qt's last release of its counted data",
                                   "rule: Qt's end of an event it delivered")),
            # A descriptor our code made is ours.
            'a descriptor of ours': (
                'tsan-qt-events.log',
                lambda t: t.replace('#1 <null> <null> (libglib-2.0.so.0+0xa3ae6)\n\n  Thread',
                                    '#1 Pipe::open() <null> (' + os.path.join(ROOT, 'build', 'tst_pipe')
                                    + '+0x1200)\n\n  Thread'),
                1, '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
            # A block freed whose maker's stack is lost is Qt's only when
            # Qt's delivery of an event frees it, or Qt's network thread
            # (which runs Qt alone): not on a pool's thread.
            'a free elsewhere, its maker lost': (
                'tsan-qt-events.log',
                lambda t: t.replace('QCoreApplicationPrivate::sendPostedEvents', 'QHashPrivate::Data::erase').replace(
                    "'QNetworkAccessM'", "'Thread (pooled)'"), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
        }
        self.check_carried_rows(rows)

    def test_hand_overs_of_qts_threads_and_the_system_libraries_fit_only_as_named(self):
        # Qt's network thread (started by libQt6Network, running Qt alone)
        # against a drop of ours inside Qt, and freeing its own object
        # while the other stack is lost; glibc freeing and remaking its
        # time-zone name under its own lock; GLib's aligned block made on
        # one thread and freed on another; Mesa's driver ending its mutex.
        program = os.path.join(ROOT, 'build', 'tst_fetch')
        ours_under_qt = ('#2 QString::append(QChar const*, long long) <null> (libQt6Core.so.6+0x1d4eba)\n',
                         '#2 QString::append(QChar const*, long long) <null> (libQt6Core.so.6+0x1d4eba)\n'
                         f'    #3 Parser::feed() <null> ({program}+0x1200)\n')
        ours_made = ("  Thread T11 'QNetworkAccessM'",
                     '  Location is heap block of size 48 at 0x7b3800003b90 allocated by main thread:\n'
                     '    #0 operator new(unsigned long) ../../../../src/libsanitizer/tsan/tsan_new_delete.cpp:64 '
                     f'(libtsan.so.2+0x87323)\n    #1 Transfer::Transfer() <null> ({program}+0x1100)\n\n'
                     "  Thread T11 'QNetworkAccessM'")
        network = 'tsan-qt-network-thread.log'
        tzset = 'tsan-glibc-tzset.log'
        system = 'tsan-system-libraries.log'
        rows = {
            'Qt\'s network thread': (network, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                                     ("rule: Qt's network thread", '2 fit one')),
            # Our code ran on the thread: a frame of ours under Qt's there.
            'a frame of ours on the network thread': (
                network, lambda t: t.replace(*ours_under_qt), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            'memory our code allocated': (
                network, lambda t: t.replace(*ours_made, 1), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
            # A thread our code started, whatever its name.
            'a thread of ours named as Qt\'s': (
                network, lambda t: t.replace('#2 <null> <null> (libQt6Network.so.6+0x658c8)',
                                             f'#2 Fetcher::startWorker() <null> ({program}+0x1300)'), 1,
                '2 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # Qt's free there, the other stack lost: the block was Qt's
            # alone to free.
            'the other stack lost': (
                network, lambda t: lose_stack('Previous read of size 8 at 0x7b18000057c0 by main thread:', t), 0,
                '0 of those reaching our code through Qt fit no hand-over', ("rule: Qt's network thread",)),
            # A read there may be of anyone's block when the other stack is
            # lost.
            'a read there, the other stack lost': (
                network, lambda t: lose_stack('Previous read of size 8 at 0x7b18000057c0 by main thread:', t).replace(
                    '    #0 operator delete[](void*) ../../../../src/libsanitizer/tsan/tsan_new_delete.cpp:132 '
                    '(libtsan.so.2+0x8699d)\n', ''), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            'glibc\'s time-zone name': (tzset, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                                        ("rule: glibc's time-zone name",)),
            # A block our code owns, made inside the C library by another
            # of its functions, freed there, stays ours.
            'a block of ours made by asprintf': (
                tzset, lambda t: t.replace('__GI___strdup string/strdup.c:42 (libc.so.6+0x9e9a9)',
                                           '__vasprintf_internal libio/vasprintf.c:116 (libc.so.6+0x6f1a3)'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
            'another free of the C library': (
                tzset, lambda t: t.replace('tzset_internal time/tzset.c:401', '__tzfile_read time/tzfile.c:158'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
            'the system libraries\' own blocks': (
                system, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                ("rule: Qt's last release of its counted data",
                 "rule: a library's own memory, touched only inside the libraries")),
            # Our own library, named without its folder as Qt's are.
            'a global of our library': (
                system, lambda t: re.sub(r'  Location is heap block of size 112 .*\n(    #.*\n)*',
                                         "  Location is global 'engines' of size 112 at 0x7b1c0004a1a0 "
                                         '(libinkfox_core.so+0x7f1a0)\n', t), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
        }
        # A global of Qt's (its thread pool's lists) freed by exit after a
        # thread of Qt's pool used it inside Qt.
        ending = 'tsan-qt-globals-at-end.log'
        freed_at_end = ('    #1 <null> <null> (libQt6Core.so.6+0x254805)\n'
                        '    #2 __libc_start_call_main')
        # GLib freeing its own block under a thread's event loop, the
        # other stack lost.
        glib = 'tsan-glib-own-blocks.log'
        rows.update({
            "GLib's own blocks": (glib, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                                  ("rule: GLib's own blocks",)),
            # A frame of ours under GLib's free: GLib handed back to us.
            'a frame of ours under GLib': (
                glib, lambda t: t.replace('    #1 <null> <null> (libglib-2.0.so.0+0x7267d)\n',
                                          '    #1 <null> <null> (libglib-2.0.so.0+0x7267d)\n'
                                          f'    #2 Pipe::close() <null> ({program}+0x1600)\n'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # Qt's free there is not GLib's.
            'another library freeing': (
                glib, lambda t: t.replace('(libglib-2.0.so.0+0x7267d)', '(libQt6Core.so.6+0x1f0e9c)'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
        })
        rows.update({
            "Qt's globals at the process's end": (ending, None, 0,
                                                  '0 of those reaching our code through Qt fit no hand-over',
                                                  ("rule: Qt's globals at the process's end",)),
            # A static of ours ending through Qt's functions.
            'a global of ours at the end': (
                ending, lambda t: t.replace(freed_at_end, '    #1 <null> <null> (libQt6Core.so.6+0x254805)\n'
                                            f'    #2 Cache::~Cache() <null> ({program}+0x1400)\n'
                                            '    #3 __libc_start_call_main'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # Freed while the process runs: whose the block was is not told.
            'freed before the end': (
                ending, lambda t: t.replace(freed_at_end, '    #1 <null> <null> (libQt6Core.so.6+0x254805)\n'
                                            '    #2 QObject::~QObject() <null> (libQt6Core.so.6+0x163198)\n'
                                            f'    #3 Cache::drop() <null> ({program}+0x1500)\n'
                                            '    #4 __libc_start_call_main'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # The pool thread's stack lost: a thread Qt started itself.
            "the other stack lost on Qt's pool": (
                ending, lambda t: lose_stack('Previous read of size 8 at 0x7b2400014838 by thread T6:', t), 0,
                '0 of those reaching our code through Qt fit no hand-over', ("rule: Qt's globals at the process's end",)),
            # ... not one our code started.
            'the other stack lost on a thread of ours': (
                ending, lambda t: lose_stack('Previous read of size 8 at 0x7b2400014838 by thread T6:', t).replace(
                    '    #2 <null> <null> (libQt6Gui.so.6+0x532042)\n',
                    f'    #2 Fetcher::startWorker() <null> ({program}+0x1300)\n'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # The pool's thread ran our code there.
            'a frame of ours on the other side': (
                ending, lambda t: t.replace('    #2 <null> <null> (libQt6Core.so.6+0x259ad4)\n',
                                            '    #2 <null> <null> (libQt6Core.so.6+0x259ad4)\n'
                                            f'    #3 Parser::feed() <null> ({program}+0x1200)\n'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
        })
        # Mesa's driver threads ending a barrier among themselves; our code
        # only set the driver going.
        driver = 'tsan-driver-threads.log'
        rows.update({
            "a library's own threads": (driver, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                                        ("rule: a library's own threads",)),
            # Our code ran on a driver's thread (a callback).
            "a frame of ours on a driver's thread": (
                driver, lambda t: t.replace('    #1 <null> <null> (swrast_dri.so+0xbe242)\n',
                                            '    #1 <null> <null> (swrast_dri.so+0xbe242)\n'
                                            f'    #2 Renderer::flush() <null> ({program}+0x1700)\n'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # A thread our code started is not the driver's.
            'a thread of ours running the driver': (
                driver, lambda t: t.replace('    #1 <null> <null> (swrast_dri.so+0x10c19f)\n'
                                            '    #2 __libc_start_call_main',
                                            f'    #1 Fetcher::startWorker() <null> ({program}+0x1300)\n'
                                            '    #2 __libc_start_call_main'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # Another library's code on one side.
            'two libraries': (
                driver, lambda t: t.replace('(swrast_dri.so+0xbf408)', '(libEGL_mesa.so.0+0x1f408)'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',)),
            # A block our code made, touched by the driver's threads.
            'memory our code made': (
                driver, lambda t: t.replace('  Location is stack of main thread.\n',
                                            '  Location is heap block of size 64 at 0x7ffe2ab33880 allocated by main thread:\n'
                                            '    #0 operator new(unsigned long) ../../../../src/libsanitizer/tsan/'
                                            'tsan_new_delete.cpp:64 (libtsan.so.2+0x87323)\n'
                                            f'    #1 Frame::Frame() <null> ({program}+0x1800)\n'), 1,
                '1 of those reaching our code through Qt fit no hand-over', ('memory: allocated by our code',)),
        })
        # Qt's file dialog's gatherer thread writing a text that Qt then
        # frees on the main thread as a queued argument's destructor.
        queued = 'tsan-qt-queued-argument.log'
        gatherer_start = '    #2 QFileSystemModelPrivate::QFileSystemModelPrivate() <null> (libQt6Gui.so.6+0x4b6eab)\n'
        # The writing thread started by our code instead.
        started_by_us = lambda t: t.replace(gatherer_start, f'    #2 Scanner::start() <null> ({program}+0x1900)\n')
        # A near miss: fails the run, the memory unplaced.
        unplaced_fails = (1, '1 of those reaching our code through Qt fit no hand-over', ('memory: not told by the report',))
        rows.update({
            "Qt's queued argument from a thread of its own": (
                queued, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                ("rule: Qt's queued argument from a thread of its own",)),
            # A thread our code started wrote it.
            'a thread of ours writing the argument': (queued, started_by_us, *unplaced_fails),
            # Our code wrote it there.
            'a frame of ours under the write': (
                queued, lambda t: t.replace('    #2 QString::QString(QChar const*, long long) <null> (libQt6Core.so.6+0x1d581a)\n',
                                            '    #2 QString::QString(QChar const*, long long) <null> (libQt6Core.so.6+0x1d581a)\n'
                                            f'    #3 Scanner::name() <null> ({program}+0x1a00)\n'), *unplaced_fails),
            # A free that is not Qt's metatype destructor.
            'another free': (
                queued, lambda t: re.sub(r'#1 QtPrivate::QMetaTypeForType<QList<QString> >::getDtor\(\)\S*[^\n]*',
                                         '#1 QListData::dispose() <null> (libQt6Core.so.6+0x14616f)', t), *unplaced_fails),
        })
        # The gatherer's write again, its stack lost from the sanitizer's
        # history, against Qt's free on the main thread.
        lost = 'tsan-qt-file-model-lost.log'
        main_free = '    #0 free ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:706 (libtsan.so.2+0x47e82)\n'
        rows.update({
            "Qt's file model's gatherer, its stack lost": (
                lost, None, 0, '0 of those reaching our code through Qt fit no hand-over',
                ("rule: Qt's file model's gatherer, its stack lost",)),
            # A thread of Qt's pool, started inside Qt, runs our jobs too.
            "a pool's thread started by Qt": (
                lost, lambda t: t.replace(gatherer_start, '    #2 <null> <null> (libQt6Gui.so.6+0x51db11)\n').replace(
                    "'QFileInfoGather'", "'Thread (pooled)'"), *unplaced_fails),
            'a thread of ours, its write lost': (lost, started_by_us, *unplaced_fails),
            # A read by Qt may be of anyone's block; only its free fits.
            'a read, not a free': (
                lost, lambda t: t.replace(main_free, '    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/'
                                          'sanitizer_common_interceptors.inc:827 (libtsan.so.2+0x5dda6)\n').replace(
                    'Write of size 8 at 0x7b0c0001aa30 by main', 'Read of size 8 at 0x7b0c0001aa30 by main'),
                *unplaced_fails),
        })
        self.check_carried_rows(rows)

    def test_a_frame_of_ours_first_on_a_side_names_our_code_beside_qts_threads(self):
        # A drop of ours; glibc's free of a block our code made with its own
        # malloc, or with strdup, which the sanitizer stands in front of.
        edits = {
            'a drop of ours': ('tsan-qt-network-thread.log', lambda t: t.replace(
                '    #1 QUrl::~QUrl() <null> (libQt6Core.so.6+0x10d4e0)\n', '')),
            'a block of ours by malloc': ('tsan-glibc-tzset.log', lambda t: t.replace(
                '    #1 __GI___strdup string/strdup.c:42 (libc.so.6+0x9e9a9)\n', '')),
            'a block of ours by strdup': ('tsan-glibc-tzset.log', lambda t: t.replace(
                '__GI___strdup string/strdup.c:42 (libc.so.6+0x9e9a9)',
                'strdup ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:445 '
                '(libtsan.so.2+0x6a1b2)')),
        }
        for row, (fixture, edit) in edits.items():
            with self.subTest(row=row):
                code, out = run('tsan-reports', fixture, PATHS['relative'], edit)
                self.assertTrue(out.startswith('1 reports name our code, '), out)
                self.assertEqual(code, 1)

    def test_a_process_the_sanitizer_gave_up_on_fails_the_run(self):
        code, out = run('tsan-reports', 'tsan-died.log', PATHS['relative'])
        self.assertTrue(out.startswith('0 reports name our code, 0 reach it only as the caller of Qt or in their '
                                       'context, 0 lie wholly inside Qt and the system libraries, 1 processes died'), out)
        self.assertIn('after multi-threaded fork is not supported. Dying', out)
        self.assertEqual(code, 1)


def suppression_matches(pattern, text):
    """ThreadSanitizer's template match: a substring, '*' for anything,
    '^' and '$' anchoring."""
    anchored_start = pattern.startswith('^')
    anchored_end = pattern.endswith('$')
    pattern = pattern.strip('^$')
    expr = '.*'.join(re.escape(part) for part in pattern.split('*'))
    expr = ('^' if anchored_start else '') + expr + ('$' if anchored_end else '')
    return re.search(expr, text) is not None


class ThreadSuppressions(unittest.TestCase):
    def test_no_suppression_hides_a_race_on_a_wait_condition_of_ours(self):
        races = []
        with open(os.path.join(ROOT, 'scripts', 'tsan.supp')) as f:
            for line in f:
                kind, _, pattern = line.strip().partition(':')
                if kind in ('race', 'race_top') and pattern:
                    races.append(pattern)
        self.assertTrue(races)
        frame = re.compile(r'^\s+#\d+ (.*) (\S+) \((\S+)\)$')
        with open(os.path.join(FIXTURES, 'tsan-waitcondition-ours.log')) as f:
            frames = [m.groups() for m in map(frame.match, f) if m]
        self.assertTrue(frames)
        for pattern in races:
            for function, where, module in frames:
                for text in (function, where, module.split('+')[0]):
                    self.assertFalse(suppression_matches(pattern, text),
                                     f'"{pattern}" hides it by its frame {function}')


class LeakReports(unittest.TestCase):
    def test_leak_allocated_inside_qt_through_our_code_fails_by_any_path(self):
        for name, ours in PATHS.items():
            with self.subTest(path=name):
                code, out = run('lsan-reports', 'lsan-leaks.log', ours)
                self.assertTrue(out.startswith('1 leak reports pass through our code, 1 lie wholly inside'), out)
                self.assertIn('Label::Label(QWidget*) ' + ours + ':21', out)
                self.assertIn('x1 32 bytes  QFontDatabase::families', out)
                self.assertEqual(code, 1)

    def test_leak_in_a_librarys_own_setup_is_the_librarys_whoever_set_it_going(self):
        # fontconfig's configuration, loaded under our first text layout or
        # by Qt WebEngine; a leak of ours stays ours even with a set-up
        # function further out on its stack.
        for name, ours in PATHS.items():
            with self.subTest(path=name):
                code, out = run('lsan-reports', 'lsan-fontconfig.log', ours)
                self.assertTrue(out.startswith('1 leak reports pass through our code, 2 lie wholly inside'), out)
                self.assertIn("1 of those inside the libraries were allocated in a library's own set-up", out)
                self.assertIn('x2 288 bytes  FcInitLoadConfigAndFonts  /lib/x86_64-linux-gnu/libfontconfig.so.1', out)
                self.assertIn('Label::Label(QWidget*) ' + ours + ':21', out)
                self.assertNotIn('makeField', out)
                self.assertEqual(code, 1)

    def test_a_sanitizer_that_failed_fails_the_run(self):
        code, out = run('lsan-reports', 'lsan-fatal.log', PATHS['relative'])
        self.assertTrue(out.startswith('0 leak reports pass through our code, 0 lie wholly inside '
                                       'Qt, Qt WebEngine and the system libraries, 1 other sanitizer reports'), out)
        self.assertIn('LeakSanitizer has encountered a fatal error', out)
        self.assertEqual(code, 1)


FAKE_SUITE = """#!/usr/bin/env bash
case "$1" in
    whole) echo 'PASS   : tst_fake::seen()'; echo 'Totals: 2 passed, 0 failed, 1 skipped, 0 blacklisted, 9ms' ;;
    failed) echo 'FAIL!  : tst_fake::seen()'; echo 'Totals: 1 passed, 1 failed, 0 skipped, 0 blacklisted, 9ms' ;;
    cut) sleep 300 & echo "$!" > "$2"; echo 'PASS   : tst_fake::first()' ;;
esac
exit 0
"""


class SuiteRuns(unittest.TestCase):
    """scripts/run-suite, through which CTest runs every suite."""

    def run_suite(self, *args):
        with tempfile.TemporaryDirectory() as tmp:
            suite = os.path.join(tmp, 'tst_fake')
            with open(suite, 'w') as f:
                f.write(FAKE_SUITE)
            os.chmod(suite, 0o755)
            done = subprocess.run([os.path.join(ROOT, 'scripts', 'run-suite'), suite, *args],
                                  capture_output=True, text=True, cwd=tmp, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def test_a_suite_passes_only_when_it_ran_to_its_end(self):
        code, out = self.run_suite('whole')
        self.assertEqual(code, 0, out)
        self.assertIn('Totals: 2 passed', out)
        code, out = self.run_suite('failed')
        self.assertNotEqual(code, 0, out)
        self.assertIn('after failures', out)

    def test_a_suite_that_ends_early_with_status_0_fails_and_takes_what_it_started(self):
        with tempfile.TemporaryDirectory() as tmp:
            left = os.path.join(tmp, 'left')
            code, out = self.run_suite('cut', left)
            self.assertNotEqual(code, 0, out)
            self.assertIn('never printed QtTest\'s totals', out)
            with open(left) as f:
                pid = int(f.read())
        # Gone, not a child of anyone (a zombie would have no /proc/PID/exe).
        self.assertFalse(os.path.exists(f'/proc/{pid}/exe'), f'{pid} still runs')


if __name__ == '__main__':
    unittest.main()
