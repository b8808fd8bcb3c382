#!/usr/bin/env python3
"""Writes the designer tests' golden files from the written description of the formats alone:
form resource scripts in the layout the designer saves, and the bytes of a dialog template.

    make_golden.py OUTDIR          writes the files
    make_golden.py --check DIR     exits 1 when the files in DIR differ from what it would write
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = open(os.path.join(HERE, '..', 'icon_names.txt')).read().split()


def q(text):
    return '"' + text.replace('"', '""') + '"'


def rect(r):
    return '%d, %d, %d, %d' % r


def tip(t):
    return ', ' + q(t) if t else ''


TEXTBOX_FLAGS = ['ES_MULTILINE', 'ES_PASSWORD', 'ES_HSCROLL', 'ES_VSCROLL', 'ES_READONLY',
                 'ES_NEWLINE', 'ES_WHITE', 'ES_UPPERCASE', 'ES_LOWERCASE', 'ES_NOECHO',
                 'ES_CALCULATOR', 'ES_FILE', 'ES_FOLDER', 'ES_CUSTOM']


def control(c, cell):
    k = c['kind']
    if k in ('PUSHBUTTON', 'DEFPUSHBUTTON', 'CHECKBOX', 'RADIOBUTTON'):
        s = '\t%s %s ,%s, %s,%s%s' % (k, q(c['caption']), c['name'], rect(c['rect']),
                                      q(c.get('status', '')), tip(c.get('tooltip', '')))
        if c.get('options'):
            s += ', ' + '|'.join(c['options'])
        return s
    if k == 'GROUPBOX':
        return '\tGROUPBOX %s, %s, %s' % (q(c['caption']), c['name'], rect(c['rect']))
    if k in ('LTEXT', 'CTEXT', 'RTEXT'):
        return '\t%s %s, %s, %s' % (k, q(c['caption']), c['name'], rect(c['rect']))
    if k == 'EDITTEXT':
        s = '\tEDITTEXT %s, %s, %d,%s, %s' % (c['name'], rect(c['rect']), c.get('value', 0),
                                              q(c.get('status', '')), q(c.get('text', '')))
        styles = [f for f in TEXTBOX_FLAGS if f in c.get('styles', [])]
        if c.get('context'):
            styles.append('CONTEXTMENU ' + q(c['context']))
        if styles:
            s += ', ' + '|'.join(styles)
        return s
    if k == 'IMAGE':
        return '\tIMAGE %s, %s,%s' % (c['name'], rect(c['rect']), q(c.get('picture', '')))
    if k == 'ICON':
        return '\tICON %s, %s, %s' % (c['name'], c['caption'], rect(c['rect']))
    if k in ('LISTBOX', 'COMBOBOX'):
        return '\t%s  %s, %s, %s%s' % (k, c['name'], rect(c['rect']), q(c.get('status', '')),
                                       tip(c.get('tooltip', '')))
    if k == 'SPINBOX':
        return '\tSPINBOX %s, %s,%s%s' % (c['name'], rect(c['rect']), q(c.get('status', '')),
                                          tip(c.get('tooltip', '')))
    if k in ('PROGRESS', 'DATETIME'):
        cls = 'msctls_progress32' if k == 'PROGRESS' else 'SysDateTimePick32'
        return '\tCONTROL %s, %s, %s, %s ,%s, %s%s' % (
            q(c.get('caption', '')), c['name'], q(cls), '|'.join(c.get('styles', [])),
            rect(c['rect']), q(c.get('status', '')), tip(c.get('tooltip', '')))
    raise ValueError(k)


def dialog(d):
    out = ['%s DIALOG %s' % (d['name'], rect(d['rect']))]
    style = 'STYLE ds_modalframe | ws_popup'
    if d.get('cell'):
        style += ' | qh_usecell'
    for s in ('WS_MAXIMIZE', 'WS_MINIMIZE', 'DS_CENTER'):
        if s in d.get('style', []):
            style += ' | ' + s
    out.append(style)
    out.append('CAPTION ' + q(d.get('caption', '')))
    if 'banner' in d:
        b = d['banner']
        out.append('BANNER %s,%s, %s, %08x, %08x , %s, %s , %s' % (
            q(b['title']), q(b['caption']), b['word'], b['colour1'], b['colour2'], b['icon'],
            q(b['picture']), '|'.join(b['flags'])))
    if 'font' in d:
        out.append('FONT %d %s' % (d['font'][0], q(d['font'][1])))
    if d.get('menu'):
        out.append('HMENU ' + q(d['menu']))
    if d.get('context'):
        out.append('CONTEXTMENU ' + q(d['context']))
    out.append('BEGIN')
    # Group boxes come first, as the reader lists them.
    controls = [c for c in d['controls'] if c['kind'] == 'GROUPBOX'] + \
               [c for c in d['controls'] if c['kind'] != 'GROUPBOX']
    out += [control(c, d.get('cell')) for c in controls]
    out.append('END')
    out.append('%s EVENTS' % d['name'])
    out.append('BEGIN')
    for name, events in d.get('events', []):
        out.append('\t%s,' % name + ''.join(' %s, %s;' % e for e in events))
    out.append('END')
    return out


KEYS = {0x106: 'End', 0x108: 'PgDown', 0x10C: 'Del', 0x110: 'F4', 0x10D: 'F1', 0x14D: 'Enter'}


def menu_item(m, indent, popup=False):
    if m.get('separator_only'):
        return indent + 'MENUITEM SEPARATOR'
    word = 'POPUP' if popup else 'MENUITEM'
    s = indent + '%s %s' % (word, q(m['text']))
    images = m.get('images')
    if not popup or m.get('id') or images:
        s += ', ' + str(m.get('id', 0))
    if images:
        s += ', %d, %d' % images
    if m.get('status'):
        s += ',' + q(m['status'])
    for f in ('CHECKED', 'RADIO', 'HIDDEN', 'DISABLE'):
        if f in m.get('flags', []):
            s += ', ' + f
    if m.get('keys'):
        s += ', ' + m['keys']
    return s


def menu(name, items):
    out = ['', 'MENU ' + q(name), 'BEGIN']

    def level(items, depth):
        for it in items:
            indent = '\t' * (depth + 1)
            if 'children' in it:
                out.append(menu_item(it, indent, popup=True))
                out.append(indent + 'BEGIN')
                level(it['children'], depth + 1)
                out.append(indent + 'END')
            else:
                out.append(menu_item(it, indent))
    level(items, 0)
    out.append('END')
    return out


def script(dialogs, defines, menus):
    # Every piece starts on a new line, so the file begins with an empty one.
    lines = ['']
    for d in dialogs:
        lines += dialog(d)
    if defines:
        lines += ['', '']
        lines += ['DEFINE  %-32s%d' % d for d in defines]
    for name, items in menus:
        lines += menu(name, items)
    return ('\r\n'.join(lines)).encode('cp1252')


MAIN = {
    'name': 'MAIN', 'rect': (10, 20, 320, 200), 'style': ['WS_MAXIMIZE', 'DS_CENTER'],
    'caption': 'Customer "record"',
    'banner': {'title': 'Customers', 'caption': 'Edit one', 'word': '-1', 'colour1': 0xFCFCFC,
               'colour2': 0x102030, 'icon': 'ICN_USER', 'picture': 'logo.bmp',
               'flags': ['BS_BANNER_TOP', 'BS_BANNER_FILL_GRADIENT', 'BS_BANNER_ICON_LEFT']},
    'font': (-16, 'Arial'), 'menu': 'MainMenu', 'context': 'Ctx',
    'controls': [
        {'kind': 'LTEXT', 'caption': 'Name:', 'name': 'lblName', 'rect': (8, 8, 60, 16)},
        {'kind': 'EDITTEXT', 'name': 'txtName', 'rect': (70, 8, 200, 20), 'value': 40,
         'status': '', 'text': 'Smith', 'styles': ['ES_UPPERCASE', 'ES_CALCULATOR'],
         'context': 'Ctx'},
        {'kind': 'GROUPBOX', 'caption': 'Kind', 'name': 'grpKind', 'rect': (8, 40, 150, 80)},
        {'kind': 'RADIOBUTTON', 'caption': 'Private', 'name': 'optPrivate', 'rect': (16, 56, 100, 16),
         'status': 'A private customer', 'tooltip': 'Private'},
        {'kind': 'CHECKBOX', 'caption': 'Active', 'name': 'chkActive', 'rect': (16, 80, 100, 16)},
        {'kind': 'CTEXT', 'caption': 'Centred', 'name': 'lblC', 'rect': (170, 40, 80, 16)},
        {'kind': 'RTEXT', 'caption': 'Right', 'name': 'lblR', 'rect': (170, 60, 80, 16)},
        {'kind': 'LISTBOX', 'name': 'lstOrders', 'rect': (8, 130, 150, 60), 'status': 'Orders'},
        {'kind': 'COMBOBOX', 'name': 'cboTown', 'rect': (170, 130, 100, 60), 'tooltip': 'Town'},
        {'kind': 'SPINBOX', 'name': 'spnAge', 'rect': (170, 90, 40, 20)},
        {'kind': 'ICON', 'name': 'icoUser', 'caption': 'ICN_USER', 'rect': (280, 8, 32, 32)},
        {'kind': 'IMAGE', 'name': 'imgPhoto', 'rect': (280, 50, 32, 32), 'picture': 'photo.bmp'},
        {'kind': 'PROGRESS', 'name': 'prgLoad', 'rect': (8, 196, 150, 10), 'status': 'Loading'},
        {'kind': 'DATETIME', 'name': 'dtBorn', 'rect': (170, 196, 100, 20),
         'styles': ['DTS_DATE', 'DTS_DROPCALENDAR', 'DTS_CHECKED']},
        {'kind': 'DEFPUSHBUTTON', 'caption': 'OK', 'name': 'btnOk', 'rect': (200, 220, 50, 20),
         'status': 'Save it', 'tooltip': 'Saves "all"',
         'options': ['PB_CRIGHT', 'PB_IRIGHT', 'ICN_OK']},
        {'kind': 'PUSHBUTTON', 'caption': 'Cancel', 'name': 'btnCancel', 'rect': (260, 220, 50, 20),
         'options': ['PB_CLEFT']},
    ],
    'events': [('MAIN', [('wEVENT_Terminate', 'OnClose')]),
               ('txtName', [('wEVENT_Change', 'OnName'), ('wEVENT_LostFocus', 'CheckName')]),
               ('btnOk', [('wEVENT_Click', 'OnOk')])],
}

CELLS = {
    'name': 'CELLS', 'rect': (0, 0, 40, 12), 'cell': True, 'caption': '', 'font': (-14, 'Courier New'),
    'controls': [
        {'kind': 'GROUPBOX', 'caption': 'Cells', 'name': 'grp', 'rect': (1, 1, 30, 8)},
        {'kind': 'PUSHBUTTON', 'caption': 'Go', 'name': 'btnGo', 'rect': (2, 3, 8, 1)},
    ],
}

DEFINES = [('ID_FILE_OPEN', 100), ('ID_FILE_SAVE', 101), ('MNU.FILE_1', 102), ('ID_QUIT', 103),
           ('ID_EDIT_DEL', 110), ('ID_CTX_COPY', 200), ('ID_CTX_MARK', 201)]

MAIN_MENU = [
    {'text': '&File', 'children': [
        {'text': '&Open', 'id': 'ID_FILE_OPEN', 'keys': 'CTRL+O', 'status': 'Opens a file'},
        {'text': '&Save', 'id': 'ID_FILE_SAVE', 'keys': 'CTRL+SHIFT+S', 'images': (3, 4)},
        {'text': 'Recent "one"', 'id': 'MNU.FILE_1', 'flags': ['CHECKED', 'RADIO']},
        {'separator_only': True},
        {'text': 'E&xit', 'id': 'ID_QUIT', 'keys': 'ALT+F4'},
    ]},
    {'text': '&Edit', 'children': [
        {'text': 'Delete', 'id': 'ID_EDIT_DEL', 'keys': 'CTRL+ALT+Del', 'flags': ['DISABLE']},
        {'text': 'Pages', 'children': [
            {'text': 'Next', 'id': 120, 'keys': 'CTRL+PgDown', 'flags': ['HIDDEN']},
            {'text': 'One', 'id': 121, 'keys': 'CTRL+1'},
        ]},
        {'text': 'Help', 'id': 130, 'keys': 'F1'},
    ]},
]

CTX_MENU = [
    {'text': 'Copy', 'id': 'ID_CTX_COPY'},
    {'text': 'Mark', 'id': 'ID_CTX_MARK', 'status': 'Marks the row'},
]


def golden_scripts():
    return {
        'forms.rc': script([MAIN, CELLS], DEFINES, [('MainMenu', MAIN_MENU), ('Ctx', CTX_MENU)]),
        'cells.rc': script([CELLS], [], []),
        'menus.rc': script([], DEFINES[5:], [('Ctx', CTX_MENU)]),
    }


# Dialog template: resource header, dialog data, items, each part aligned to 4 bytes.
def align(b):
    return b + b'\0' * (-len(b) % 4)


def sz(s):
    return s.encode('cp1252') + b'\0'


def ordinal(n):
    return struct.pack('<HH', 0xFFFF, n)


def extra_common(status=''):
    return struct.pack('<iii', 0, 0, 0) + sz(status)


def template_bytes():
    header = ordinal(5) + ordinal(300)
    header = align(struct.pack('<II', 0, 0) + header)
    header += struct.pack('<IHHII', 1, 0x1030, 0x0409, 0, 0)
    style = 0x80C800C0  # WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    data = struct.pack('<IIHhhhh', style, 0, 3, 10, 20, 200, 120)
    data += sz('') + sz('') + sz('Orders') + sz('FORM1') + sz('')
    form_extra = extra_common()
    data += struct.pack('<I', len(form_extra)) + form_extra
    data += struct.pack('<H', 8) + sz('MS Sans Serif')
    data += struct.pack('<I', 1) + struct.pack('<I', 0x42) + sz('OnClose')
    block = align(header + data)

    def item(style, x, y, w, h, ident, cls, text, name, events, extra):
        b = struct.pack('<IIhhhhH', style, 0, x, y, w, h, ident) + ordinal(cls) + sz(text)
        b += sz(name) + sz('')
        b += struct.pack('<I', len(events)) + b''.join(struct.pack('<I', c) + sz(h_) for c, h_ in events)
        b += struct.pack('<I', len(extra)) + extra + struct.pack('<H', 0)
        return b

    block = align(block + item(0x50010001, 140, 100, 50, 14, 1, 0x80, 'OK', 'btnOk',
                               [(0x21, 'OnOk')], extra_common('Saves')))
    items = b''
    for text in ('a', 'bb', ''):
        items += struct.pack('<10I', 40, 0, 0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0)
        items += sz(text) + sz('') + sz('') + sz('')
    list_extra = extra_common() + struct.pack('<III', 12, 0, 3) + items
    block = align(block + item(0x50A10001, 10, 10, 120, 80, 1001, 0x83, '', 'lstOrders', [], list_extra))
    spin_extra = extra_common('Age') + struct.pack('<5i', 20, 5, 0, 120, 1)
    block = align(block + item(0x50000000, 140, 10, 20, 14, 1002, 0x86, '', 'spnAge', [], spin_extra))
    data_size = len(block) - len(header)
    return struct.pack('<II', data_size, len(header)) + block[8:]


def golden_files():
    files = golden_scripts()
    files['template.bin'] = template_bytes()
    return files


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--check':
        bad = [n for n, b in golden_files().items()
               if open(os.path.join(sys.argv[2], n), 'rb').read() != b]
        if bad:
            print('differ from the generator: ' + ', '.join(bad))
            return 1
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for name, data in golden_files().items():
        with open(os.path.join(sys.argv[1], name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
