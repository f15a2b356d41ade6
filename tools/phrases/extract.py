#!/usr/bin/env python3
"""Lists the texts of the system's code that its phrase collections (database/lang) lack.

Every Russian text of the code (a string literal with Cyrillic letters) needs a line in
each language's file "NN_*.txt" other than Russian; every Latin caption of a form (a
transliteration such as "Sozdat' shablon") needs a line in the Russian files "25_*.txt".
Russian texts are found for certain; Latin captions are guessed (a literal of words, not
an identifier, SQL or a file name), so look at them before adding them. Texts that take
their translation from elsewhere are not listed: the load server's log texts whose keys
the language files hold (Pultron/Res), and the options applet's rows, which carry every
language of the applet.

    tools/phrases/extract.py [--lang 9] [--latin] [--all]

prints "source<TAB>" lines, grouped by the folder they come from, ready to be completed
with the translation and appended to a file of the collection.
"""

import argparse
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
FOLDERS = ['Pultron', 'GridDialogs', 'Source', 'services', 'src', 'LingoBase', 'ZavPultronAbout',
           'TraceOpts', 'KivLoadServer', 'KivFilePacker']
LITERAL = re.compile(r'(?:u8|u|L|U)?"((?:[^"\\\n]|\\.)*)"')
CYRILLIC = re.compile('[\u0400-\u04FF]')
# A Latin caption: words of letters with blanks and the punctuation of sentences.
CAPTION = re.compile(r"^[A-Za-z][A-Za-z' ]*[A-Za-z'.?!)]$")
IDENTIFIER = re.compile(r'^[A-Za-z][a-z]*[A-Z][A-Za-z0-9]*$|^[A-Z0-9_]+$|_')
ESCAPES = {'n': '\n', 'r': '\r', 't': '\t', '"': '"', '\\': '\\', "'": "'", '0': '\0'}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            out.append(ESCAPES.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def stored_form(text):
    """The text as the translation layer looks it up: lines joined, no trailing break."""
    text = text.replace('\r\n', '\n').replace('\r', '\n').rstrip('\n')
    return text.replace('\\', '\\\\').replace('\n', '\\n').replace('\t', '\\t')


def sources():
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, folder)):
            dirnames[:] = [d for d in dirnames if d not in ('tests', 'testing')]
            for name in sorted(filenames):
                if name.endswith(('.cpp', '.h')):
                    yield folder, os.path.join(dirpath, name)


def literals(path):
    """The file's texts; literals with only blanks between them are one text, as the
    compiler joins them (a phrase written over two lines is one line of the collection)."""
    with open(path, encoding='utf-8') as f:
        code = ''.join('\n' if line.strip().startswith(('//', '#include')) else line for line in f)
    run, end = [], -1
    for m in LITERAL.finditer(code):
        if run and code[end:m.start()].strip():
            yield ''.join(run)
            run = []
        run.append(unescape(m.group(1)))
        end = m.end()
    if run:
        yield ''.join(run)


# The load server reads its log texts and window captions by key from the program
# folder's language files (Res/En.ini, ...), never from the phrase collection: a text of
# such a file's rows is known when that language's file holds its key, with any of the
# prefixes the file puts before its keys.
KEYED_TEXTS = {os.path.join('KivLoadServer', 'core', 'logtexts.cpp'): ('', 'rsDCOMBegin', 'rsDCOMEnd')}
LANGUAGE_FILES = {'9': 'En.ini', '10': 'Es.ini', '12': 'Fr.ini'}
KEYED_ROW = re.compile(r'\{\s*QStringLiteral\("(\w+)"\)\s*,\s*((?:QStringLiteral\("(?:[^"\\\n]|\\.)*"\)\s*)+)\}')
# The options applet carries its texts in all its languages, a row per text: Russian,
# English, Spanish, French.
OWN_TABLES = {os.path.join('KivLoadServer', 'applet', 'uAppletTexts.cpp'): {'9': 1, '10': 2, '12': 3}}
TABLE_ROW = re.compile(r'\{\s*"((?:[^"\\\n]|\\.)*)"((?:\s*,\s*"(?:[^"\\\n]|\\.)*")+)\s*\}')


def language_file_keys(lang):
    """The keys of the host's language file for lang (Pultron/Res), lower case."""
    name = LANGUAGE_FILES.get(lang)
    path = os.path.join(ROOT, 'Pultron', 'Res', name) if name else None
    if not path or not os.path.exists(path):
        return set()
    with open(path, encoding='utf-8') as f:
        return {line.split('=', 1)[0].strip().lower() for line in f if '=' in line}


def served_elsewhere(path, lang):
    """The texts of a file that take their translation into lang from elsewhere than the
    phrase collection."""
    rel = os.path.relpath(path, ROOT)
    with open(path, encoding='utf-8') as f:
        code = f.read()
    texts = set()
    if rel in KEYED_TEXTS:
        keys = language_file_keys(lang)
        for m in KEYED_ROW.finditer(code):
            if any((prefix + m.group(1)).lower() in keys for prefix in KEYED_TEXTS[rel]):
                texts.add(''.join(unescape(t) for t in LITERAL.findall(m.group(2))))
    column = OWN_TABLES.get(rel, {}).get(lang)
    if column:
        for m in TABLE_ROW.finditer(code):
            others = [unescape(t) for t in re.findall(r'"((?:[^"\\\n]|\\.)*)"', m.group(2))]
            if len(others) >= column and others[column - 1]:
                texts.add(unescape(m.group(1)))
    return texts


def known(lang_prefixes):
    keys = set()
    folder = os.path.join(ROOT, 'database', 'lang')
    for name in os.listdir(folder):
        if not any(name.startswith(p + '_') for p in lang_prefixes):
            continue
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            for line in f:
                if line.startswith('#') or '\t' not in line:
                    continue
                keys.add(line.split('\t', 1)[0])
    return keys


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--lang', default='9', help='language id of the file to complete (default 9)')
    parser.add_argument('--latin', action='store_true', help='list Latin captions for the Russian files')
    parser.add_argument('--all', action='store_true', help='list the texts already translated too')
    args = parser.parse_args()
    have = set() if args.all else known(['25' if args.latin else args.lang])
    seen = set()
    for folder, path in sources():
        elsewhere = set() if args.latin or args.all else served_elsewhere(path, args.lang)
        for text in literals(path):
            if text in elsewhere:
                continue
            if args.latin:
                if CYRILLIC.search(text) or not CAPTION.match(text) or IDENTIFIER.search(text) or len(text) < 3:
                    continue
            elif not CYRILLIC.search(text):
                continue
            key = stored_form(text)
            if not key.strip() or key in have or key in seen:
                continue
            seen.add(key)
            print('%s\t# %s' % (key, os.path.relpath(path, ROOT)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
