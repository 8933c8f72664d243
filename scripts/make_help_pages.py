#!/usr/bin/env python3
"""Writes the help pages help/SQ-5_<LANG>/<topic>.html and index.html.

The words are in scripts/help_content.py; the captions and field labels of
the windows come from the language bundles in resources/<lang>/, so a page
names each field exactly as its window does. Run from the repository root
after changing either:

    python3 scripts/make_help_pages.py
"""
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import help_content as C  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
LANGS = {'JPN': ('jpn', 'ja'), 'ENG': ('eng', 'en'), 'CHI': ('chi', 'zh-CN')}


def load_texts(folder, kind, raw=False):
    texts = {}
    base = os.path.join(ROOT, 'resources', folder, kind)
    for name in sorted(os.listdir(base)):
        if not name.endswith('.txt'):
            continue
        with open(os.path.join(base, name), encoding='utf-8') as f:
            for line in f:
                line = line.rstrip('\n')
                if not line or line.startswith('#') or '\t' not in line:
                    continue
                key, text = line.split('\t', 1)
                if key.isdigit():
                    texts[int(key)] = text if raw else text.replace('\\n', ' ').replace('\\t', ' ').strip()
    return texts


class Language:
    def __init__(self, code):
        self.code = code
        folder, self.html_lang = LANGS[code]
        self.dialogs = load_texts(folder, 'dialogs')
        self.launcher = load_texts(folder, 'launcher')
        self.menus = load_texts(folder, 'menus')
        self.commands = load_texts(folder, 'commands', raw=True)

    @staticmethod
    def plain_menu(text):
        """"目次(&M)" -> "目次", "&Toolbars..." -> "Toolbars"."""
        text = text.split('\\t')[0]
        text = re.sub(r'\(&.\)', '', text).replace('&', '')
        return text.rstrip('. ').strip()

    def expand(self, text):
        """Puts the bundle's own words into a sentence: {menu:A>B} a menu
        path, {tool:N} the tip of a tool button, {label:N} a field label."""
        def one(m):
            kind, ref = m.group(1), m.group(2)
            if kind == 'menu':
                arrow = ' > ' if self.code == 'ENG' else '→'
                return arrow.join(self.plain_menu(self.menus[int(n)]) for n in ref.split('>'))
            if kind == 'tool':
                return self.commands[int(ref)].split('\\n')[-1]
            return self.label(int(ref))
        return re.sub(r'\{(menu|tool|label):([0-9>]+)\}', one, text)

    def label(self, ref):
        if isinstance(ref, dict):
            return ref[self.code]
        if isinstance(ref, str) and ref.startswith('launcher:'):
            table, key = self.launcher, int(ref.split(':')[1])
        else:
            table, key = self.dialogs, ref
        if key not in table:
            raise SystemExit(f'{self.code}: no text {ref} in the bundle')
        return table[key]


def page(lang, title, body):
    contents = html.escape(C.FRAME['contents'][lang.code])
    return (f'<!DOCTYPE html>\n<html lang="{lang.html_lang}">\n<head>\n<meta charset="utf-8">\n'
            f'<title>{html.escape(title)}</title>\n</head>\n<body>\n'
            f'<p><a href="index.html">{contents}</a></p>\n{body}</body>\n</html>\n')


def topic_page(lang, topic, spec, titles):
    t = lang.code
    out = [f'<h1>{html.escape(titles[topic])}</h1>\n',
           f'<h2>{html.escape(C.FRAME["purpose"][t])}</h2>\n<p>{html.escape(lang.expand(spec["purpose"][t]))}</p>\n']
    if spec.get('mark'):
        out.append(f'<p>{html.escape(C.MARK_NOTE[t].format(spec["mark"]))}</p>\n')
    if spec['fields']:
        out.append(f'<h2>{html.escape(C.FRAME["fields"][t])}</h2>\n'
                   '<table border="1" cellspacing="0" cellpadding="4">\n')
        for ref, text in spec['fields']:
            # A row that stands for several fields names them in its own words.
            label = ref[t] if isinstance(ref, dict) else lang.label(ref)
            out.append(f'<tr><th align="left">{html.escape(label)}</th>'
                       f'<td>{html.escape(lang.expand(text[t]))}</td></tr>\n')
        out.append('</table>\n')
    out.append(f'<h2>{html.escape(C.FRAME["steps"][t])}</h2>\n<ol>\n')
    out += [f'<li>{html.escape(lang.expand(step[t]))}</li>\n' for step in spec['steps']]
    out.append('</ol>\n')
    if spec.get('see'):
        out.append(f'<h2>{html.escape(C.FRAME["see"][t])}</h2>\n<ul>\n')
        out += [f'<li><a href="{n}.html">{html.escape(titles[n])}</a></li>\n' for n in spec['see']]
        out.append('</ul>\n')
    out.append(f'<p><small>{html.escape(C.FRAME["topic"][t])} {topic}</small></p>\n')
    return page(lang, titles[topic], ''.join(out))


def all_pages():
    """Every topic's page description, the command windows included."""
    pages = dict(C.PAGES)
    for topic, (caption, layout, letter, purpose) in C.COMMANDS.items():
        pages[topic] = dict(caption=caption, purpose=purpose, mark=letter,
                            fields=[(ref, C.POSITION_FIELDS[ref]) for ref in C.LAYOUT_FIELDS[layout]],
                            steps=C.POSITION_STEPS, see=[])
    return pages


def index_page(lang, titles):
    t = lang.code
    out = [f'<h1>{html.escape(C.FRAME["title"][t])}</h1>\n<p>{html.escape(C.FRAME["intro"][t])}</p>\n',
           f'<h2>{html.escape(C.FRAME["basics_title"][t])}</h2>\n<ul>\n']
    out += [f'<li>{html.escape(lang.expand(line[t]))}</li>\n' for line in C.FRAME['basics']]
    out.append('</ul>\n')
    for group, topics in C.GROUPS:
        out.append(f'<h2>{html.escape(group[t])}</h2>\n<ul>\n')
        out += [f'<li><a href="{n}.html">{html.escape(titles[n])}</a></li>\n' for n in topics]
        out.append('</ul>\n')
    # The contents page is a page of its own: no link to itself at the top.
    body = ''.join(out)
    return page(lang, C.FRAME['title'][t], body).replace(
        f'<p><a href="index.html">{html.escape(C.FRAME["contents"][t])}</a></p>\n', '', 1)


def main():
    pages = all_pages()
    grouped = [n for _, topics in C.GROUPS for n in topics]
    if sorted(grouped) != sorted(pages):
        raise SystemExit(f'topics not on the contents page: {sorted(set(pages) ^ set(grouped))}')
    for code in LANGS:
        lang = Language(code)
        leftover = re.compile(r'\{\w+:')
        titles = {n: lang.label(spec['caption']) for n, spec in pages.items()}
        folder = os.path.join(ROOT, 'help', f'SQ-5_{code}')
        os.makedirs(folder, exist_ok=True)
        for stale in os.listdir(folder):
            os.remove(os.path.join(folder, stale))
        for topic, spec in sorted(pages.items()):
            text = topic_page(lang, topic, spec, titles)
            if leftover.search(text):
                raise SystemExit(f'{code} {topic}: a place holder is left')
            with open(os.path.join(folder, f'{topic}.html'), 'w', encoding='utf-8') as f:
                f.write(text)
        with open(os.path.join(folder, 'index.html'), 'w', encoding='utf-8') as f:
            f.write(index_page(lang, titles))
    print(f'{len(pages)} topics in {len(LANGS)} languages')
    return 0


if __name__ == '__main__':
    sys.exit(main())
