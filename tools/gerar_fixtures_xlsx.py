#!/usr/bin/python3
"""Writes the XLSX test files of the zip and workbook readers and of the Porto
Seguro importer into tests/importadores/dados/xlsx, with the expected records
of the Porto Seguro files beside them.

Most workbooks are written part by part, so that each shows exactly the form it
tests (inline strings, cached formula results, sparse rows, number formats, the
1904 date system, hostile content); two come from openpyxl, a real writer, so
that its output is read too. The expected duplicate and instalment-group keys
are computed here from the published recipe (SHA-256 over the joined fields),
never by the program under test.

Run with /usr/bin/python3 (python3-openpyxl): /usr/bin/python3 tools/gerar_fixtures_xlsx.py
The output is the same on every run: fixed zip times, no generated dates.
"""

import datetime
import hashlib
import json
import os
import struct
import sys
import unicodedata
import zipfile
import zlib

import openpyxl

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESTINO = os.path.join(RAIZ, "tests", "importadores", "dados", "xlsx")
DATA_ZIP = (2026, 1, 2, 3, 4, 6)

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TIPO_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def caminho(nome):
    return os.path.join(DESTINO, nome)


def gravar_zip(destino, partes, metodo=zipfile.ZIP_DEFLATED):
    """partes: list of (name, bytes or str), written in that order with fixed times."""
    with zipfile.ZipFile(destino, "w") as z:
        for nome, dados in partes:
            if isinstance(dados, str):
                dados = dados.encode("utf-8")
            info = zipfile.ZipInfo(nome, DATA_ZIP)
            info.compress_type = metodo
            info.external_attr = 0o644 << 16
            z.writestr(info, dados)


def normalizar_zip(destino):
    """Rewrites a zip written by another library with fixed entry times."""
    with zipfile.ZipFile(destino) as z:
        partes = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    gravar_zip(destino, partes)


def zip_com_tamanhos(destino, entradas):
    """A zip written by hand, so that the declared sizes can lie.

    entradas: list of (name, data, declared uncompressed size or None for the
    true one). The CRC is the true one: only the sizes lie, as in a zip bomb
    made to slip past a check of the declared sizes.
    """
    saida = bytearray()
    central = bytearray()
    for nome, dados, declarado in entradas:
        comp = zlib.compressobj(9, zlib.DEFLATED, -15)
        comprimido = comp.compress(dados) + comp.flush()
        crc = zlib.crc32(dados) & 0xFFFFFFFF
        tamanho = len(dados) if declarado is None else declarado
        posicao = len(saida)
        nb = nome.encode("utf-8")
        saida += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x5C21, crc, len(comprimido), tamanho, len(nb), 0)
        saida += nb + comprimido
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x5C21, crc, len(comprimido),
                               tamanho, len(nb), 0, 0, 0, 0, 0, posicao)
        central += nb
    inicio_central = len(saida)
    saida += central
    saida += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entradas), len(entradas), len(central), inicio_central, 0)
    with open(destino, "wb") as f:
        f.write(saida)


# --- workbook parts -----------------------------------------------------------

def esc(texto):
    return (texto.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))


def tipos_conteudo(n_abas, strings=True, estilos=True):
    s = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>')
    for i in range(1, n_abas + 1):
        s += (f'<Override PartName="/xl/worksheets/sheet{i}.xml" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
    if strings:
        s += ('<Override PartName="/xl/sharedStrings.xml" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
    if estilos:
        s += ('<Override PartName="/xl/styles.xml" '
              'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>')
    return s + "</Types>"


RELS_RAIZ = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             f'<Relationships xmlns="{NS_PKG}">'
             f'<Relationship Id="rId1" Type="{TIPO_REL}officeDocument" Target="xl/workbook.xml"/>'
             "</Relationships>")


def pasta_trabalho(nomes, data_1904=False, prefixo=""):
    pr = '<workbookPr date1904="1"/>' if data_1904 else "<workbookPr/>"
    abas = "".join(f'<sheet name="{esc(n)}" sheetId="{i}" r:id="rId{i}"/>' for i, n in enumerate(nomes, 1))
    return (f'{prefixo}<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<workbook xmlns="{NS_MAIN}" xmlns:r="{NS_REL}">{pr}<sheets>{abas}</sheets></workbook>')


def rels_pasta(n_abas, strings=True, estilos=True):
    s = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{NS_PKG}">'
    for i in range(1, n_abas + 1):
        s += f'<Relationship Id="rId{i}" Type="{TIPO_REL}worksheet" Target="worksheets/sheet{i}.xml"/>'
    if strings:
        s += f'<Relationship Id="rId{n_abas + 1}" Type="{TIPO_REL}sharedStrings" Target="sharedStrings.xml"/>'
    if estilos:
        s += f'<Relationship Id="rId{n_abas + 2}" Type="{TIPO_REL}styles" Target="styles.xml"/>'
    return s + "</Relationships>"


def estilos(formatos_xf, personalizados=()):
    """formatos_xf: numFmtId of each cellXfs entry (index = style s);
    personalizados: (id, code) of custom number formats."""
    nf = ""
    if personalizados:
        nf = f'<numFmts count="{len(personalizados)}">' + "".join(
            f'<numFmt numFmtId="{i}" formatCode="{esc(c)}"/>' for i, c in personalizados) + "</numFmts>"
    xfs = "".join(f'<xf numFmtId="{i}" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
                  for i in formatos_xf)
    # cellStyleXfs holds xf elements too; the reader must take only cellXfs.
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<styleSheet xmlns="{NS_MAIN}">{nf}'
            '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="14" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            f'<cellXfs count="{len(formatos_xf)}">{xfs}</cellXfs>'
            "</styleSheet>")


def strings_compartilhadas(itens):
    """itens: raw <si> inner XML (already escaped)."""
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<sst xmlns="{NS_MAIN}" count="{len(itens)}" uniqueCount="{len(itens)}">' +
            "".join(f"<si>{i}</si>" for i in itens) + "</sst>")


def planilha(linhas_xml, antes="", prefixo=""):
    return (f'{prefixo}<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<worksheet xmlns="{NS_MAIN}" xmlns:r="{NS_REL}">{antes}<sheetData>{linhas_xml}</sheetData>'
            "</worksheet>")


def pasta_xlsx(destino, abas, strings=None, estilos_xml=None, data_1904=False, extras=()):
    """abas: list of (name, sheet XML). strings: list of <si> inner XML or None."""
    partes = [("[Content_Types].xml", tipos_conteudo(len(abas), strings is not None, estilos_xml is not None)),
              ("_rels/.rels", RELS_RAIZ),
              ("xl/workbook.xml", pasta_trabalho([n for n, _ in abas], data_1904)),
              ("xl/_rels/workbook.xml.rels", rels_pasta(len(abas), strings is not None, estilos_xml is not None))]
    for i, (_, xml) in enumerate(abas, 1):
        partes.append((f"xl/worksheets/sheet{i}.xml", xml))
    if strings is not None:
        partes.append(("xl/sharedStrings.xml", strings_compartilhadas(strings)))
    if estilos_xml is not None:
        partes.append(("xl/styles.xml", estilos_xml))
    partes.extend(extras)
    gravar_zip(destino, partes)


def t(texto):
    return f"<t>{esc(texto)}</t>"


# --- reader fixtures ------------------------------------------------------------

def gerar_strings_inline():
    linhas = (
        '<row r="1">'
        '<c r="A1" t="inlineStr"><is><t>Padaria Estrela</t></is></c>'
        '<c r="B1" t="inlineStr"><is><r><rPr><b/></rPr><t>Negrito</t></r><r><t xml:space="preserve"> e normal</t></r>'
        '</is></c>'
        '<c r="C1" t="inlineStr"><is><t>Tóquio</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></is></c>'
        '<c r="D1" t="inlineStr"><is><t>linha 1_x000D_\nlinha 2</t></is></c>'
        '<c r="E1" t="inlineStr"><is><t>_x005F_x0041_ literal</t></is></c>'
        "</row>"
        '<row r="2"><c r="A2" t="inlineStr"><is><t></t></is></c><c r="B2" t="inlineStr"><is><t>  espaços  </t></is></c>'
        "</row>")
    pasta_xlsx(caminho("strings_inline.xlsx"), [("Inline", planilha(linhas))])


def gerar_formulas():
    linhas = (
        '<row r="1"><c r="A1"><v>10.5</v></c><c r="B1"><v>2</v></c>'
        '<c r="C1"><f>A1*B1</f><v>21</v></c>'
        '<c r="D1" t="str"><f>"R$ "&amp;TEXT(C1,"0,00")</f><v>R$ 21,00</v></c>'
        '<c r="E1" t="b"><f>C1&gt;20</f><v>1</v></c>'
        '<c r="F1" t="e"><f>A1/0</f><v>#DIV/0!</v></c>'
        '<c r="G1"><f>A1+1</f></c>'
        '<c r="H1" s="1"><f>DATE(2026,8,1)</f><v>46235</v></c>'
        "</row>"
        '<row r="2"><c r="A2"><f t="shared" ref="A2:A3" si="0">A1*2</f><v>21</v></c></row>'
        '<row r="3"><c r="A3"><f t="shared" si="0"/><v>42</v></c></row>')
    pasta_xlsx(caminho("formulas.xlsx"), [("Fórmulas", planilha(linhas))], estilos_xml=estilos([0, 14]))


# Styles of the date-format workbook: (s index) -> numFmtId.
FORMATOS_DATA = [
    0,    # 0 General
    14,   # 1 built-in short date
    22,   # 2 built-in date and time
    20,   # 3 built-in h:mm
    164,  # 4 dd/mm/yyyy
    165,  # 5 [$-416]d-mmm-yy;@
    166,  # 6 mm:ss (minutes, not months)
    167,  # 7 0.00% (a number)
    168,  # 8 "dia "dd (quoted text around a day)
    169,  # 9 h:mm AM/PM
    170,  # 10 [h]:mm:ss (elapsed time)
    171,  # 11 dd/mm/yyyy hh:mm
    172,  # 12 [Red]#,##0.00 (a colour, no date)
    173,  # 13 "Mês" 0 (quoted letters of a date, still a number)
    4,    # 14 built-in #,##0.00
    174,  # 15 mmm/yy (months)
]
PERSONALIZADOS = [
    (164, "dd/mm/yyyy"), (165, "[$-416]d-mmm-yy;@"), (166, "mm:ss"), (167, "0.00%"), (168, '"dia "dd'),
    (169, "h:mm AM/PM"), (170, "[h]:mm:ss"), (171, "dd/mm/yyyy hh:mm"), (172, "[Red]#,##0.00"),
    (173, '"Mês" 0'), (174, "mmm/yy"),
]


def gerar_formatos_data():
    # Each row: the serial 46235.4375 (1 Aug 2026 10:30) in the style of that row.
    linhas = "".join(f'<row r="{i + 1}"><c r="A{i + 1}" s="{i}"><v>46235.4375</v></c></row>'
                     for i in range(len(FORMATOS_DATA)))
    n = len(FORMATOS_DATA)
    # The 1900 system's phantom 29 February 1900 and its neighbours, a time-only
    # serial, a negative serial (no date), an ISO date cell and a serial past 9999.
    extras = [(59, 1), (60, 1), (61, 1), (0.5, 3), (-1, 1), (2958466, 1)]
    for k, (serial, s) in enumerate(extras):
        r = n + 1 + k
        linhas += f'<row r="{r}"><c r="A{r}" s="{s}"><v>{serial}</v></c></row>'
    r = n + 1 + len(extras)
    linhas += f'<row r="{r}"><c r="A{r}" t="d"><v>2026-08-01T10:30:00</v></c><c r="B{r}" t="d"><v>2026-08-02</v></c></row>'
    pasta_xlsx(caminho("formatos_data.xlsx"), [("Datas", planilha(linhas))],
               estilos_xml=estilos(FORMATOS_DATA, PERSONALIZADOS))


def gerar_data_1904():
    # Written by openpyxl with the 1904 date system: its dates are stored as
    # serials counted from 1 January 1904.
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Mac"
    ws.append(["Data", "Valor"])
    ws.append([datetime.date(2026, 8, 1), 120.5])
    ws.append([datetime.datetime(2026, 12, 31, 23, 59, 59), -1387.03])
    ws.append([datetime.date(1904, 1, 2), 0])
    for c in ("A2", "A4"):
        ws[c].number_format = "dd/mm/yyyy"
    fixar_propriedades(wb)
    destino = caminho("data_1904.xlsx")
    wb.save(destino)
    normalizar_zip(destino)


def fixar_propriedades(wb):
    momento = datetime.datetime(2026, 1, 2, 3, 4, 5)
    wb.properties.created = momento
    wb.properties.modified = momento
    wb.properties.creator = "Ourivel testes"


def gerar_openpyxl():
    # A real writer's output: openpyxl stores texts inline, dates as serials
    # with its own number formats, and an explicit t="n" on numbers.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Extrato"
    ws.append(["Data", "Descrição", "Valor", "Pago"])
    ws.append([datetime.date(2026, 8, 1), "Padaria Estrela", 120.5, True])
    ws.append([datetime.date(2026, 8, 2), "Padaria Estrela", -30, False])
    ws.append([datetime.datetime(2026, 8, 3, 14, 5, 0), "Ação & Cia <ltda>", 1234.56, None])
    ws2 = wb.create_sheet("Segunda aba")
    ws2["B2"] = "só B2"
    ws2["D4"] = 7
    wb.create_sheet("Vazia")
    fixar_propriedades(wb)
    destino = caminho("openpyxl_extrato.xlsx")
    wb.save(destino)
    normalizar_zip(destino)


def gerar_strings_compartilhadas():
    # The shared-strings part as spreadsheet programs write it: plain, rich
    # and phonetic entries, escapes, an empty entry; the cells name them by index.
    strings = [
        t("Descrição"),
        t("Padaria Estrela"),
        '<r><rPr><b/><sz val="11"/></rPr><t>Ação</t></r><r><t xml:space="preserve"> &amp; Cia</t></r>',
        '<t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/>',
        t("quebra_x000D_\nde linha"),
        "<t/>",
        t("Valor"),
    ]
    linhas = (
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>6</v></c></row>'
        '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>1234.5</v></c></row>'
        '<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3"><v>-0.01</v></c></row>'
        '<row r="4"><c r="A4" t="s"><v>3</v></c><c r="B4"><v>1E-3</v></c></row>'
        '<row r="5"><c r="A5" t="s"><v>4</v></c><c r="B5" t="s"><v>5</v></c></row>'
        # An index past the table is a damaged cell, read as empty.
        '<row r="6"><c r="A6" t="s"><v>99</v></c><c r="B6" t="s"><v>1</v></c></row>')
    segunda = '<row r="1"><c r="A1" t="s"><v>1</v></c></row>'
    pasta_xlsx(caminho("strings_compartilhadas.xlsx"), [("Compartilhadas", planilha(linhas)), ("Outra", planilha(segunda))],
               strings=strings, estilos_xml=estilos([0, 4]))


def gerar_esparsa():
    linhas = (
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="D1"><v>4</v></c><c r="AA1"><v>27</v></c></row>'
        # A styled cell without value and an empty row are no values.
        '<row r="3"><c r="B3" s="0"/></row>'
        '<row r="5" spans="1:3"><c r="C5" t="s"><v>1</v></c></row>'
        # Rows and cells without references follow the previous ones.
        "<row><c><v>1</v></c><c><v>2</v></c><c r=\"E7\"><v>5</v></c><c><v>6</v></c></row>"
        '<row r="1000"><c r="XFD1000"><v>16384</v></c><c r="B1000"><v>2</v></c></row>')
    pasta_xlsx(caminho("esparsa.xlsx"), [("Esparsa", planilha(linhas))], strings=[t("início"), t("C5")])


# --- hostile files --------------------------------------------------------------

def partes_base(sheet_xml, nomes=("Por Fatura",)):
    return [("[Content_Types].xml", tipos_conteudo(1, False, False)),
            ("_rels/.rels", RELS_RAIZ),
            ("xl/workbook.xml", pasta_trabalho(list(nomes))),
            ("xl/_rels/workbook.xml.rels", rels_pasta(1, False, False)),
            ("xl/worksheets/sheet1.xml", sheet_xml)]


def gerar_hostis():
    # Rows without values keep the parser busy past the row limit: only the
    # inflation cap stops it.
    inicio = f'<?xml version="1.0"?><worksheet xmlns="{NS_MAIN}"><sheetData>'.encode()
    enchimento = b"<row/>" * (37 * 1024 * 1024)  # 222 MiB inflated
    fim = b"</sheetData></worksheet>"
    bomba = inicio + enchimento + fim
    base = partes_base("")[:-1]

    # Declared sizes lie: the central directory says 2 KiB, so a check of the
    # declared sizes alone lets it through.
    zip_com_tamanhos(caminho("bomba_tamanho_mentiroso.xlsx"),
                     [(n, d.encode(), None) for n, d in base] + [("xl/worksheets/sheet1.xml", bomba, 2048)])
    # Honest sizes, but too large.
    zip_com_tamanhos(caminho("bomba_honesta.xlsx"),
                     [(n, d.encode(), None) for n, d in base] + [("xl/worksheets/sheet1.xml", bomba, None)])

    risos = ('<!DOCTYPE workbook [<!ENTITY a "hahahahahahahahahaha">'
             + "".join(f'<!ENTITY {chr(98 + i)} "' + f"&{chr(97 + i)};" * 10 + '">' for i in range(8)) + "]>")
    wb_risos = pasta_trabalho(["Plan1"]).replace("\n", "\n" + risos + "\n", 1)
    wb_risos = wb_risos.replace('name="Plan1"', 'name="&i;"')
    partes = partes_base(planilha('<row r="1"><c r="A1"><v>1</v></c></row>'))
    partes[2] = ("xl/workbook.xml", wb_risos)
    gravar_zip(caminho("doctype_entidades.xlsx"), partes)

    # An external entity in a sheet: the workbook part is clean, so the sheet
    # names can be listed, but the sheet itself must be refused.
    folha = planilha('<row r="1"><c r="A1" t="inlineStr"><is><t>&segredo;</t></is></c></row>')
    folha = folha.replace("\n", '\n<!DOCTYPE worksheet [<!ENTITY segredo SYSTEM "file:///etc/passwd">]>\n', 1)
    gravar_zip(caminho("doctype_aba.xlsx"), partes_base(folha, ("Por Fatura",)))

    gravar_zip(caminho("sem_workbook.xlsx"),
               [("[Content_Types].xml", tipos_conteudo(1, False, False)),
                ("xl/worksheets/sheet1.xml", planilha('<row r="1"><c r="A1"><v>1</v></c></row>'))])

    celulas = "".join(f'<c r="{nome_coluna(c)}{{r}}"><v>7</v></c>' for c in range(16384))
    linhas = "".join(f'<row r="{r}">' + celulas.replace("{r}", str(r)) + "</row>" for r in (1, 2, 3))
    gravar_zip(caminho("colunas_16384.xlsx"), partes_base(planilha(linhas)))

    with open(caminho("nao_zip.xlsx"), "wb") as f:
        f.write("Data;Descrição;Valor\n01/08/2026;Padaria;10,00\n".encode("utf-8"))

    # A real workbook cut in half: the zip signature is there, the central
    # directory is not.
    with open(caminho("openpyxl_extrato.xlsx"), "rb") as f:
        dados = f.read()
    with open(caminho("zip_truncado.xlsx"), "wb") as f:
        f.write(dados[: len(dados) // 2])

    # An account package whose database entry appears twice.
    zip_com_tamanhos(caminho("nomes_repetidos.zip"),
                     [("manifest.json", b"{}", None), ("financeiro.db", b"primeiro", None),
                      ("financeiro.db", b"segundo", None)])

    gravar_zip(caminho("xml_invalido.xlsx"),
               partes_base('<?xml version="1.0"?><worksheet><sheetData><row r="1"><c r="A1"><v>1</v></row>'))


def nome_coluna(indice):
    nome = ""
    indice += 1
    while indice:
        indice, resto = divmod(indice - 1, 26)
        nome = chr(65 + resto) + nome
    return nome


# --- Porto Seguro -----------------------------------------------------------------

FONTE_PORTO = "porto_seguro_xlsx"


def imprimivel(c):
    if c in ("\t", " "):
        return True
    return unicodedata.category(c) not in ("Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp", "Zs")


def separador(c):
    if c in ("\t", " "):
        return False
    cat = unicodedata.category(c)
    return cat in ("Zl", "Zp", "Zs") or (cat == "Cc" and c.isspace())


def proteger_formula(s, maximo=300):
    if s and s[0] in "=+-@":
        resto = s[1:].lstrip()
        negativo = s[0] == "-" and resto != "" and all(ch in "0123456789.," for ch in resto)
        if not negativo:
            s = "'" + s
    return s[:maximo]


def sanitizar_chave(texto):
    """The clean-up duplicate keys are made from: non-printable characters removed."""
    return proteger_formula("".join(c for c in texto if imprimivel(c)).strip(" \t\r\n\v\f"))


def sanitizar_texto(texto):
    """The stored text: a run of separators becomes one space instead of gluing words."""
    saida = []
    brancos = ""
    com_separador = False
    for c in texto:
        if c == " " or separador(c):
            if c == " ":
                brancos += " "
            else:
                com_separador = True
            continue
        if brancos or com_separador:
            saida.append(" " if com_separador else brancos)
            brancos, com_separador = "", False
        if imprimivel(c):
            saida.append(c)
    if brancos or com_separador:
        saida.append(" " if com_separador else brancos)
    return proteger_formula("".join(saida).strip(" \t\r\n\v\f"))


def chave_duplicata(fonte, cartao, descricao, data, valor, atual, total):
    partes = [fonte.strip().lower(), cartao.strip().lower(), " ".join(descricao.strip().lower().split()), data,
              "%.2f" % valor, str(atual), str(total)]
    return hashlib.sha256("|".join(partes).encode("utf-8")).hexdigest()[:24]


def chave_grupo(fonte, cartao, descricao, total):
    partes = [fonte.strip().lower(), cartao.strip().lower(), " ".join(descricao.strip().lower().split()), str(total)]
    return hashlib.sha256("|".join(partes).encode("utf-8")).hexdigest()[:12]


def lancamento(tipo, descricao_bruta, valor, data, cartao, vencimento, atual=1, total=1, credito=False):
    texto = sanitizar_texto(descricao_bruta)
    chave = sanitizar_chave(descricao_bruta)
    parcelado = total > 1
    return {
        "tipo": tipo,
        "descricao": texto,
        "valor": valor,
        "data": data,
        "fonte": FONTE_PORTO,
        "categoria": "Pagamento de fatura" if credito else "Cartão",
        "cartao_nome": cartao,
        "parcelado": parcelado,
        "parcela_atual": atual,
        "parcelas_total": total,
        "grupo_parcelamento": chave_grupo(FONTE_PORTO, cartao, chave, total) if parcelado else "",
        "origem_import_id": chave_duplicata(FONTE_PORTO, cartao, chave, data, valor, atual, total),
        "pago": False,
        "vencimento_fatura": vencimento,
        "abate_fatura": credito,
    }


def despesa(descricao, valor, data, cartao, vencimento, atual=1, total=1):
    return lancamento("despesa", descricao, valor, data, cartao, vencimento, atual, total)


def credito(descricao, valor, data, cartao, vencimento):
    return lancamento("movimentacao", descricao, valor, data, cartao, vencimento, credito=True)


def gerar_porto_seguro():
    """The invoice workbook: "Por cartão" and "Por Fatura" hold the same
    purchases; only "Por Fatura" is read. Written by openpyxl, with shared
    strings and real date cells, as a bank's export would be."""
    d = datetime.date
    v1, v2 = "2026-07-10", "2026-08-10"
    linhas = [
        # A title and a header: text in the date column, never a purchase.
        ["Cartão Porto Seguro - lançamentos por fatura", None, None, None, None],
        ["Data", "Descrição", "Valor", "Parcela", "Quantidade"],
        [None, None, None, None, None],
        [d(2026, 7, 10), "Total", 1893.33, "Parcela", "Quantidade"],
        [d(2026, 6, 12), "pagamento", -1500.0, None, None],
        # Before the first card marker: no card text.
        [d(2026, 6, 14), "Tarifa avulsa", 12.5, None, None],
        [None, "Subtotal - cartão 0113", 1029.9, None, None],
        [d(2026, 6, 15), "anuidade", 39.9, None, None],
        [d(2026, 6, 16), "Loja Virtual*", 150.0, 3, 10],
        [d(2026, 6, 17), "Padaria\u00a0Estrela", 23.45, None, None],
        [d(2026, 6, 18), "=SOMA(A1)", 10.0, None, None],
        # "D de E" that is no instalment: D = 0, D > E.
        [d(2026, 6, 19), "Curso Online", 99.9, 0, 5],
        [d(2026, 6, 20), "Assinatura Anual", 120.0, 6, 5],
        # A date typed as text dd/mm/yyyy, a value typed as Brazilian text.
        ["21/06/2026", "Mercado Bom", "R$ 1.234,56", None, None],
        # No date at all, or none a calendar has, or a bare number: a notice.
        [None, "Compra sem data", 50.0, None, None],
        ["31/02/2026", "Data impossível", 5.0, None, None],
        [46200, "Data sem formato", 6.0, None, None],
        # A subtotal label in the date column: skipped without notice.
        ["Subtotal", "Subtotal geral do cartão", 1029.9, None, None],
        [None, "SUBTOTAL -  Cartão 7390", 813.43, None, None],
        [datetime.datetime(2026, 6, 22, 14, 30), "Posto Ipiranga", 250.0, None, None],
        # A refund (negative purchase) is taken as a payment; so is a positive "Pagamento".
        [d(2026, 6, 23), "Estorno Loja X", -40.0, None, None],
        [d(2026, 6, 24), "Pagamento", 60.0, None, None],
        [d(2026, 6, 25), "Farmácia São João", 89.9, 2, 3],
        [None, None, None, None, None],
        [d(2026, 8, 10), "Total", 540.0, "Parcela", "Quantidade"],
        # A payment before the block's first marker keeps the card of the previous block.
        [d(2026, 7, 11), "pagamento", -393.33, None, None],
        [None, "Subtotal - cartão 0113", 190.0, None, None],
        [d(2026, 7, 16), "Loja Virtual*", 150.0, 4, 10],
        [d(2026, 7, 18), "Uber   Trip", 40.0, None, None],
        [None, None, None, None, None],
        # A block header without a date: its records have no due date.
        ["Fatura set/2026", "Total", 30.0, "Parcela", "Quantidade"],
        [d(2026, 8, 20), "Cinema", 30.0, None, None],
    ]
    por_cartao = [
        ["Cartão", "Data", "Descrição", "Valor"],
        ["0113", d(2026, 6, 15), "anuidade", 39.9],
        ["0113", d(2026, 6, 16), "Loja Virtual*", 150.0],
        ["7390", d(2026, 6, 22), "Posto Ipiranga", 250.0],
    ]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Por cartão"
    for l in por_cartao:
        ws.append(l)
    wf = wb.create_sheet("Por Fatura")
    for l in linhas:
        wf.append(l)
    for linha in wf.iter_rows():
        for c in linha:
            if isinstance(c.value, (datetime.date, datetime.datetime)):
                c.number_format = "dd/mm/yyyy"
            elif isinstance(c.value, str) and c.value.startswith("="):
                c.data_type = "s"  # a text that looks like a formula, as a bank would export it
    fixar_propriedades(wb)
    destino = caminho("porto_seguro_fatura.xlsx")
    wb.save(destino)
    normalizar_zip(destino)

    esperado = {
        "lancamentos": [
            credito("pagamento", -1500.0, "2026-06-12", "", v1),
            despesa("Tarifa avulsa", 12.5, "2026-06-14", "", v1),
            despesa("anuidade", 39.9, "2026-06-15", "0113", v1),
            despesa("Loja Virtual*", 150.0, "2026-06-16", "0113", v1, 3, 10),
            despesa("Padaria\u00a0Estrela", 23.45, "2026-06-17", "0113", v1),
            despesa("=SOMA(A1)", 10.0, "2026-06-18", "0113", v1),
            despesa("Curso Online", 99.9, "2026-06-19", "0113", v1),
            despesa("Assinatura Anual", 120.0, "2026-06-20", "0113", v1),
            despesa("Mercado Bom", 1234.56, "2026-06-21", "0113", v1),
            despesa("Posto Ipiranga", 250.0, "2026-06-22", "7390", v1),
            credito("Estorno Loja X", -40.0, "2026-06-23", "7390", v1),
            credito("Pagamento", 60.0, "2026-06-24", "7390", v1),
            despesa("Farmácia São João", 89.9, "2026-06-25", "7390", v1, 2, 3),
            credito("pagamento", -393.33, "2026-07-11", "7390", v2),
            despesa("Loja Virtual*", 150.0, "2026-07-16", "0113", v2, 4, 10),
            despesa("Uber   Trip", 40.0, "2026-07-18", "0113", v2),
            despesa("Cinema", 30.0, "2026-08-20", "0113", ""),
        ],
        "avisos": [
            "Linha 15: lançamento 'Compra sem data' sem data, ignorado.",
            "Linha 16: lançamento 'Data impossível' sem data, ignorado.",
            "Linha 17: lançamento 'Data sem formato' sem data, ignorado.",
        ],
    }
    with open(caminho("porto_seguro_fatura.esperado.json"), "w", encoding="utf-8") as f:
        json.dump(esperado, f, ensure_ascii=False, indent=2)
        f.write("\n")

    # Only "Por cartão": another bank's or an incomplete export.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Por cartão"
    for l in por_cartao:
        ws.append(l)
    fixar_propriedades(wb)
    destino = caminho("porto_seguro_so_por_cartao.xlsx")
    wb.save(destino)
    normalizar_zip(destino)


def gerar_porto_seguro_limites():
    """A "Por Fatura" sheet in the 1904 date system, with inline strings, a
    cached formula total and a row past the 50,000-row limit."""
    serial = lambda data: (data - datetime.date(1904, 1, 1)).days
    d = datetime.date
    linhas = (
        f'<row r="1"><c r="A1" s="1"><v>{serial(d(2026, 9, 10))}</v></c><c r="B1" t="inlineStr"><is><t>TOTAL</t></is></c>'
        '<c r="C1"><f>SUM(C3:C4)</f><v>300</v></c></row>'
        '<row r="2"><c r="B2" t="inlineStr"><is><t>Subtotal-cartao 5555</t></is></c></row>'
        f'<row r="3"><c r="A3" s="1"><v>{serial(d(2026, 8, 20))}</v></c><c r="B3" t="inlineStr"><is><t>Loja A</t></is></c>'
        '<c r="C3"><v>100</v></c><c r="D3"><v>1</v></c><c r="E3"><v>2</v></c></row>'
        f'<row r="49999"><c r="A49999" s="1"><v>{serial(d(2026, 8, 21))}</v></c>'
        '<c r="B49999" t="inlineStr"><is><t>Loja B</t></is></c><c r="C49999"><f>C3*2</f><v>200</v></c></row>'
        f'<row r="50001"><c r="A50001" s="1"><v>{serial(d(2026, 8, 22))}</v></c>'
        '<c r="B50001" t="inlineStr"><is><t>Depois do limite</t></is></c><c r="C50001"><v>1</v></c></row>')
    pasta_xlsx(caminho("porto_seguro_limites.xlsx"), [("POR FATURA - 2026", planilha(linhas))],
               estilos_xml=estilos([0, 14]), data_1904=True)
    esperado = {
        "lancamentos": [
            despesa("Loja A", 100.0, "2026-08-20", "5555", "2026-09-10", 1, 2),
            despesa("Loja B", 200.0, "2026-08-21", "5555", "2026-09-10"),
        ],
        "avisos": ["Planilha truncada em 50.000 linhas por segurança."],
    }
    with open(caminho("porto_seguro_limites.esperado.json"), "w", encoding="utf-8") as f:
        json.dump(esperado, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    os.makedirs(DESTINO, exist_ok=True)
    gerar_strings_compartilhadas()
    gerar_openpyxl()
    gerar_strings_inline()
    gerar_formulas()
    gerar_formatos_data()
    gerar_data_1904()
    gerar_esparsa()
    gerar_hostis()
    gerar_porto_seguro()
    gerar_porto_seguro_limites()
    print("fixtures em", DESTINO)


if __name__ == "__main__":
    sys.exit(main())
