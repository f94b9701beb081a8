"""Reads a workbook as a spreadsheet user's tools see it and prints it as JSON.

Usage: ler_planilha.py <file.xlsx>

For every sheet, in the workbook's order: its name, frozen pane, filter range,
merged ranges, list validations, column widths, row heights, whether grid lines
show, and every non-empty cell with its stored value (a formula's text), the
result stored with it, its type, number format, font, fill, alignment and
border. Both reads go through openpyxl, as the tools our users open these
files with would.
"""
import json
import sys

import openpyxl


def cor(c):
    if c is None or c.rgb is None or not isinstance(c.rgb, str):
        return None
    return c.rgb[-6:].upper()


def celula(c, resultado):
    valor = c.value
    if hasattr(valor, "isoformat"):
        valor = valor.isoformat()
    if hasattr(resultado, "isoformat"):
        resultado = resultado.isoformat()
    preenchimento = None
    if c.fill is not None and c.fill.fill_type == "solid":
        preenchimento = cor(c.fill.fgColor)
    return {
        "valor": valor,
        "resultado": resultado,
        "tipo": c.data_type,
        "formato": c.number_format,
        "fonte": c.font.name,
        "tamanho": c.font.sz,
        "negrito": bool(c.font.b),
        "italico": bool(c.font.i),
        "cor": cor(c.font.color),
        "fundo": preenchimento,
        "horizontal": c.alignment.horizontal,
        "vertical": c.alignment.vertical,
        "quebra": bool(c.alignment.wrap_text),
        "borda": c.border.left.style if c.border and c.border.left else None,
        "cor_borda": cor(c.border.left.color) if c.border and c.border.left and c.border.left.color else None,
    }


def main():
    caminho = sys.argv[1]
    formulas = openpyxl.load_workbook(caminho)
    resultados = openpyxl.load_workbook(caminho, data_only=True)
    saida = []
    for ws in formulas.worksheets:
        wr = resultados[ws.title]
        celulas = {}
        for linha in ws.iter_rows():
            for c in linha:
                if c.value is None and (c.fill is None or c.fill.fill_type != "solid") and not c.border.left.style:
                    continue
                celulas[c.coordinate] = celula(c, wr[c.coordinate].value)
        saida.append({
            "nome": ws.title,
            "congelado": ws.freeze_panes,
            "filtro": ws.auto_filter.ref,
            "mescladas": sorted(str(r) for r in ws.merged_cells.ranges),
            "validacoes": [
                {
                    "faixa": str(v.sqref),
                    "tipo": v.type,
                    "lista": v.formula1,
                    "vazio": bool(v.allow_blank),
                    "mensagem": v.prompt,
                    "erro": v.error,
                }
                for v in ws.data_validations.dataValidation
            ],
            "larguras": {k: d.width for k, d in ws.column_dimensions.items() if d.width},
            "alturas": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height},
            "grade": ws.sheet_view.showGridLines,
            "celulas": celulas,
        })
    json.dump(saida, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
