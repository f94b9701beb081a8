#!/usr/bin/python3
"""Makes the golden files of the CSV importers' tests and of the generic
table importer's workbooks.

    /usr/bin/python3 tools/gerar_fixtures_importadores.py [pasta_de_saida]
    (default: tests/importadores/dados of the repository; the workbooks need
    python3-openpyxl, which Debian's /usr/bin/python3 sees)

Each case is an input file written byte for byte and, beside it, the file
<nome>.esperado.json with what the program must make of it:

    {"arquivo": "<input name>",
     "reconhecido_por": "<source tag the recognition order picks>",
     "importacoes": {"<source tag>": {"erro": "<message>"}
                                   | {"lancamentos": [...], "avisos": [...]}}}

The records are written out by hand below; only their duplicate keys and
instalment-group ids are computed here, with hashlib, from the recipe of the
keys (source, card text, description, date, value with two decimals,
instalment, total), never by the program under test. Tests run with the clock
fixed at 2026-09-01 12:00.
"""

import datetime
import hashlib
import io
import json
import os
import struct
import sys
import zipfile

import openpyxl

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def sha(texto, n):
    return hashlib.sha256(texto.encode("utf-8")).hexdigest()[:n]


def _desc_chave(d):
    return " ".join(d.strip().lower().split())


def rec(fonte, tipo, descricao, valor, data, categoria="Cartão", cartao="", atual=1, total=1, parcelado=None,
        pago=False, venc="", abate=False, chave_desc=None, chave=None):
    """One expected record. `chave_desc` is the description the key is made from
    when it differs from the one shown; `chave` a key given outright."""
    if parcelado is None:
        parcelado = total > 1
    d = _desc_chave(chave_desc if chave_desc is not None else descricao)
    if chave is None:
        chave = sha("|".join([fonte.strip().lower(), cartao.strip().lower(), d, data, "%.2f" % valor, str(atual),
                              str(total)]), 24)
    grupo = sha("|".join([fonte.strip().lower(), cartao.strip().lower(), d, str(total)]), 12) if parcelado else ""
    return {
        "tipo": tipo, "descricao": descricao, "valor": valor, "data": data, "fonte": fonte,
        "categoria": categoria, "cartao_nome": cartao, "parcelado": parcelado, "parcela_atual": atual,
        "parcelas_total": total, "grupo_parcelamento": grupo, "origem_import_id": chave, "origem": "",
        "destino": "", "pago": pago, "vencimento_fatura": venc, "abate_fatura": abate,
    }


CASOS = []


def caso(pasta, nome, conteudo, reconhecido_por, importacoes):
    if isinstance(conteudo, str):
        conteudo = conteudo.encode("utf-8")
    CASOS.append((pasta, nome, conteudo, reconhecido_por, importacoes))


def ok(lancamentos, avisos=()):
    return {"lancamentos": list(lancamentos), "avisos": list(avisos)}


def erro(texto):
    return {"erro": texto}


BOM = b"\xef\xbb\xbf"

SEM_CATEGORIA_GE = ("{} lançamento(s) entraram sem categoria automática -- a descrição era só o nome do "
                    "estabelecimento, que não bate palavra-chave nenhuma. Isso é normal em fatura de cartão: eles "
                    "entram como despesa em 'Diversos' (ou movimentação, se o valor era crédito). Dá pra confirmar "
                    "assim mesmo e categorizar depois.")

# ---------------------------------------------------------------- Nubank invoice

NU = "nubank_csv"
ERRO_NU = "Este arquivo não parece ser uma fatura Nubank -- esperava as colunas date,title,amount e não encontrei."


def nu_despesa(desc, valor, data, venc, **k):
    return rec(NU, "despesa", desc, valor, data, venc=venc, **k)


def nu_credito(desc, valor, data, venc, categoria="Pagamento de fatura", **k):
    return rec(NU, "movimentacao", desc, valor, data, categoria=categoria, venc=venc, abate=True, **k)


FATURA_NU = (
    "date,title,amount\r\n"
    "2026-08-23,Padaria Estrela,\"120,50\"\r\n"
    "2026-08-07,Pagamento recebido,\"- 1.250,75\"\r\n"
    "2026-08-05,Loja Centro - Parcela 2/3,\"45,90\"\r\n"
    "2026-08-06,Estorno Loja Centro,\"-30,00\"\r\n"
    "2026-08-08,\"Curso \u2013 parc. 2 de 12\",\"199,00\"\r\n"
    "23/08/2026,Padaria Estrela,\"10,00\"\r\n"
    "2026-08-09,,\"10,00\"\r\n"
    ",Sem data,\"10,00\"\r\n"
    "2026-08-10,Valor ilegível,abc\r\n"
    "2026-08-11,Valor nan,nan\r\n"
    "2026-02-31,Dia que não existe,\"5,00\"\r\n"
    "2026-08-12,=SOMA(A1),\"1,00\"\r\n"
    "2026-08-13,Mercado\u00a0Central,\"10,00\"\r\n"
    "2026-08-14,\"Loja \"\"Boa\"\"\nFilial 2\",\"7,00\"\r\n"
    "2026-08-15,Posto 24/7,\"80,00\"\r\n"
    " 2026-08-16 ,  Farmácia   Sul  ,\"R$ 1.387,03\"\r\n"
    "\r\n"
)


def fatura_nu(venc):
    return ok([
        nu_despesa("Padaria Estrela", 120.5, "2026-08-23", venc),
        nu_credito("Pagamento recebido", -1250.75, "2026-08-07", venc),
        nu_despesa("Loja Centro", 45.9, "2026-08-05", venc, atual=2, total=3),
        nu_credito("Estorno Loja Centro", -30.0, "2026-08-06", venc, categoria="Crédito/estorno"),
        nu_despesa("Curso", 199.0, "2026-08-08", venc, atual=2, total=12),
        nu_despesa("Valor ilegível", 0.0, "2026-08-10", venc),
        nu_despesa("Valor nan", 0.0, "2026-08-11", venc),
        nu_despesa("'=SOMA(A1)", 1.0, "2026-08-12", venc),
        nu_despesa("Mercado Central", 10.0, "2026-08-13", venc, chave_desc="MercadoCentral"),
        nu_despesa("Loja \"Boa\" Filial 2", 7.0, "2026-08-14", venc, chave_desc="Loja \"Boa\"Filial 2"),
        nu_despesa("Posto 24/7", 80.0, "2026-08-15", venc),
        nu_despesa("Farmácia   Sul", 1387.03, "2026-08-16", venc),
    ], [
        "Linha 7: data '23/08/2026' não está em formato ISO, ignorada.",
        "Linha 8: sem data ou descrição, ignorada.",
        "Linha 9: sem data ou descrição, ignorada.",
        "Linha 12: data '2026-02-31' não está em formato ISO, ignorada.",
    ])


# The due date comes from the name when it is a real date not before the latest purchase.
caso(NU, "Nubank_2026-09-08.csv", BOM + FATURA_NU.encode(), NU, {NU: fatura_nu("2026-09-08")})
caso(NU, "fatura.csv", FATURA_NU, NU, {NU: fatura_nu("")})
caso(NU, "Nubank_2026-08-01.csv", FATURA_NU, NU, {NU: fatura_nu("")})
caso(NU, "Nubank_2026-02-30.csv", FATURA_NU, NU, {NU: fatura_nu("")})
caso(NU, "Nubank_2026-08-23.csv", "date,title,amount\n2026-08-23,Padaria Estrela,\"120,50\"\n", NU,
     {NU: ok([nu_despesa("Padaria Estrela", 120.5, "2026-08-23", "2026-08-23")])})
# Further columns and another order are fine; a repeated name takes its last column.
caso(NU, "colunas_extras.csv", "category,amount,title,date,title\nx,\"5,00\",ignorado,2026-08-01,Livraria\n", NU,
     {NU: ok([nu_despesa("Livraria", 5.0, "2026-08-01", "")])})
# Recognition ignores case; reading does not.
caso(NU, "maiusculas.csv", "Date,Title,Amount\n2026-08-23,Padaria,\"1,00\"\n", NU, {NU: erro(ERRO_NU)})
caso(NU, "so_cabecalho.csv", "date,title,amount\n", NU, {NU: ok([])})
caso(NU, "vazio.csv", "", "generico_tabela", {NU: erro(ERRO_NU), "generico_tabela": erro("O arquivo está vazio.")})
# Not UTF-8: recognition looks at the start of the file as text and lets the
# generic importer, which falls back to Latin-1, read it.
caso(NU, "latin1.csv", "date,title,amount\n2026-08-01,Açougue,\"10,00\"\n".encode("latin-1"), "generico_tabela",
     {NU: erro("Não consegui ler o arquivo como texto (encoding): byte 0xE7 inválido na posição 30"),
      "generico_tabela": ok([rec("generico_tabela", "despesa", "Açougue", 10.0, "2026-08-01", categoria="Diversos")],
                            [SEM_CATEGORIA_GE.format(1)])})
caso(NU, "binario.csv", bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0xFF, 0xFE]),
     "generico_tabela", {NU: erro("Não consegui ler o arquivo como texto (encoding): byte 0x89 inválido na posição 0")})
caso(NU, "fatura.txt", "date,title,amount\n", "generico_tabela",
     {NU: erro("Extensão '.txt' não é aceita para este tipo de importação (esperado: .csv).")})

# ------------------------------------------------------------ Nubank statement

EX = "nubank_extrato_csv"
ERRO_EX = ("Este arquivo não parece ser um extrato de conta Nubank -- esperava as colunas Data, Valor e Descrição "
           "e não encontrei.")


def ex_mov(desc, valor, data, categoria, **k):
    return rec(EX, "movimentacao", desc, valor, data, categoria=categoria, **k)


LONGA = "Estabelecimento com um nome muito comprido que passa de sessenta letras no extrato"
EXTRATO = (
    "Data,Valor,Identificador,Descrição\n"
    "01/08/2026,-31.60,a1b2c3d4-0001,Compra no débito - FARMA0042\n"
    "02/08/2026,-12.00,a1b2c3d4-0002,Débito em conta\n"
    "03/08/2026,-150.00,a1b2c3d4-0003,Transferência enviada pelo Pix - Fulano de Tal\n"
    "04/08/2026,-800.00,a1b2c3d4-0004,Aplicação RDB\n"
    "05/08/2026,-1200.00,a1b2c3d4-0005,Pagamento de fatura\n"
    "06/08/2026,-100.00,a1b2c3d4-0006,Compra de ações - PETR4\n"
    "06/08/2026,-50.00,a1b2c3d4-0007,Compra de BDR\n"
    "06/08/2026,-60.00,a1b2c3d4-0008,Compra de ETF\n"
    "06/08/2026,-70.00,a1b2c3d4-0009,Compra de FII\n"
    "06/08/2026,-80.00,a1b2c3d4-0010,Compra de cripto\n"
    "19/08/2026,950.00,a1b2c3d4-0011,Crédito em conta\n"
    "19/08/2026,300.00,a1b2c3d4-0012,Transferência Recebida - Beltrano\n"
    "20/08/2026,800.00,a1b2c3d4-0013,Resgate RDB\n"
    "21/08/2026,25.00,a1b2c3d4-0014,Reembolso recebido pelo Pix\n"
    "22/08/2026,500.00,a1b2c3d4-0015,Valor adicionado na conta por cartão de crédito\n"
    "1/8/2026,-9.90,a1b2c3d4-0016,Tarifa mensal\n"
    "2026-08-01,-1.00,a1b2c3d4-0017,Compra no débito - X\n"
    "08/08/26,-1.00,a1b2c3d4-0018,Compra no débito - Y\n"
    "31/02/2026,-1.00,a1b2c3d4-0019,Compra no débito - Z\n"
    "09/08/2026,\"-31,60\",a1b2c3d4-0020,Compra no débito - W\n"
    "09/08/2026,nan,a1b2c3d4-0021,Compra no débito - V\n"
    "09/08/2026,1e3,a1b2c3d4-0022,Crédito em conta\n"
    "09/08/2026,-5.00,a1b2c3d4-0023,\n"
    ",-5.00,a1b2c3d4-0024,Débito em conta\n"
    "10/08/2026,-2.50,a1b2c3d4-0025," + LONGA + "\n"
    "11/08/2026,+40.00,a1b2c3d4-0026,  Crédito em conta  \n"
)
EXTRATO_ESPERADO = ok([
    rec(EX, "despesa", "Compra no débito - FARMA0042", 31.6, "2026-08-01", pago=True),
    ex_mov("Débito em conta", -12.0, "2026-08-02", "Débito em conta"),
    ex_mov("Transferência enviada pelo Pix - Fulano de Tal", -150.0, "2026-08-03", "Pix enviado"),
    ex_mov("Aplicação RDB", -800.0, "2026-08-04", "Aplicação RDB"),
    ex_mov("Pagamento de fatura", -1200.0, "2026-08-05", "Pagamento de fatura"),
    ex_mov("Compra de ações - PETR4", -100.0, "2026-08-06", "Compra de investimento (ações)"),
    ex_mov("Compra de BDR", -50.0, "2026-08-06", "Compra de investimento (BDR)"),
    ex_mov("Compra de ETF", -60.0, "2026-08-06", "Compra de investimento (ETF)"),
    ex_mov("Compra de FII", -70.0, "2026-08-06", "Compra de investimento (FII)"),
    ex_mov("Compra de cripto", -80.0, "2026-08-06", "Compra de investimento (cripto)"),
    ex_mov("Crédito em conta", 950.0, "2026-08-19", "Crédito em conta"),
    ex_mov("Transferência Recebida - Beltrano", 300.0, "2026-08-19", "Pix recebido"),
    ex_mov("Resgate RDB", 800.0, "2026-08-20", "Resgate RDB"),
    ex_mov("Reembolso recebido pelo Pix", 25.0, "2026-08-21", "Reembolso Pix"),
    ex_mov("Valor adicionado na conta por cartão de crédito", 500.0, "2026-08-22",
           "Valor adicionado (Pix no crédito)"),
    ex_mov("Tarifa mensal", -9.9, "2026-08-01", "Lançamento não identificado"),
    ex_mov(LONGA, -2.5, "2026-08-10", "Lançamento não identificado"),
    ex_mov("Crédito em conta", 40.0, "2026-08-11", "Crédito em conta"),
], [
    "Linha 17: 'Tarifa mensal' tem data e valor mas nenhuma categoria conhecida -- gravado como "
    "\"Lançamento não identificado\", revise manualmente.",
    "Linha 18: data '2026-08-01' não reconhecida, ignorada.",
    "Linha 19: data '08/08/26' não reconhecida, ignorada.",
    "Linha 20: data '31/02/2026' não reconhecida, ignorada.",
    "Linha 21: valor '-31,60' não reconhecido, ignorada.",
    "Linha 22: valor 'nan' não reconhecido, ignorada.",
    "Linha 23: valor '1e3' não reconhecido, ignorada.",
    "Linha 24: sem data, valor ou descrição, ignorada.",
    "Linha 25: sem data, valor ou descrição, ignorada.",
    "Linha 26: '" + LONGA[:60] + "' tem data e valor mas nenhuma categoria conhecida -- gravado como "
    "\"Lançamento não identificado\", revise manualmente.",
])
caso(EX, "NU_12345678_01AGO2026_31AGO2026.csv", BOM + EXTRATO.encode(), EX, {EX: EXTRATO_ESPERADO})
caso(EX, "sem_acento.csv", "Data,Valor,Identificador,Descricao\n02/08/2026,-12.00,x,Débito em conta\n", EX,
     {EX: ok([ex_mov("Débito em conta", -12.0, "2026-08-02", "Débito em conta")])})
caso(EX, "maiusculas.csv", "DATA,VALOR,IDENTIFICADOR,DESCRIÇÃO\r\n02/08/2026,-12.00,x,Débito em conta\r\n", EX,
     {EX: ok([ex_mov("Débito em conta", -12.0, "2026-08-02", "Débito em conta")])})
caso(EX, "ponto_e_virgula.csv", "data;valor;descricao\n02/08/2026;-12.00;Débito em conta\n", "generico_tabela",
     {EX: erro(ERRO_EX)})
caso(EX, "vazio.csv", "", "generico_tabela", {EX: erro("Arquivo CSV vazio ou sem cabeçalho.")})
caso(EX, "latin1.csv", "Data,Valor,Identificador,Descrição\n02/08/2026,-12.00,x,Débito em conta\n".encode("latin-1"),
     "generico_tabela",
     {EX: erro("Não consegui ler o arquivo como texto (encoding): byte 0xE7 inválido na posição 31")})
caso(EX, "fatura_nubank.csv", "date,title,amount\n2026-08-23,Padaria,\"1,00\"\n", NU, {EX: erro(ERRO_EX)})

# --------------------------------------------------------------- Inter invoice

IN = "inter_fatura_csv"
ERRO_IN = ("Este arquivo não parece ser uma fatura do Banco Inter -- esperava as colunas "
           "Descricao,Data,Cartao,Lançamento,Categoria,Tipo,Valor e não encontrei.")
CAB_IN = '"Descricao","Data","Cartao","Lançamento","Categoria","Tipo","Valor"\n'
REF = "5234 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 9876"


def in_linha(data, desc, tipo, valor, categoria="Compras", ref=REF):
    return '"","%s","%s","%s","%s","%s","%s"\n' % (data, ref, desc, categoria, tipo, valor)


def in_compra(desc, valor, data, venc, cartao, **k):
    return rec(IN, "despesa", desc, valor, data, cartao=cartao, venc=venc, **k)


def in_credito(desc, valor, data, venc, cartao, categoria="Pagamento de fatura"):
    return rec(IN, "movimentacao", desc, valor, data, categoria=categoria, cartao=cartao, venc=venc, abate=True)


FATURA_IN = (
    CAB_IN
    + '"Cartão Principal","\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 4821","","","","",""\n'
    + '"Vencimento","10/09","","","","",""\n'
    + '"","","","","","",""\n'
    + in_linha("05/08/2026", "APP*Transporte", "Compra à vista", "-R$ 23,40", "Transporte")
    + in_linha("10/08/2026", "LOJA-X", "Parcela 1/3", "-R$ 40,00")
    + in_linha("12/08/2026", "PAGAMENTO RECEBIDO", "Pagamento", "R$ 1.980,00", "")
    + in_linha("15/08/2026", "ESTORNO LOJA", "Estorno", "R$ 10,00", "")
    + in_linha("16/08/2026", "Brinde", "Compra à vista", "R$ 0,00")
    + in_linha("17/08/2026", "*** --- ", "Compra à vista", "-R$ 5,00")
    + in_linha("31/02/2026", "Dia inexistente", "Compra à vista", "-R$ 5,00")
    + in_linha("18/08/2026", "Loja Z", "Parcela 5/3", "-R$ 15,00")
    + in_linha("19/08/2026", "Loja Y", "Compra à vista", "-R$ abc")
    + in_linha("20/08/2026", "Loja, Ltda. -- X**", "PARCELA 2 / 10", "-R$ 1.234,56")
    + '"","2026-08-21","","Data em outra forma","","","-R$ 1,00"\n'
    + '"","22/08/2026","","Curta"\n'
    + '"Total","","","","","","R$ 302,10"\n'
)
caso(IN, "fatura-inter.csv", BOM + FATURA_IN.encode(), IN, {NU: erro(ERRO_NU), IN: ok([
    in_compra("APP Transporte", 23.4, "2026-08-05", "2026-09-10", "4821"),
    in_compra("LOJA X", 40.0, "2026-08-10", "2026-09-10", "4821", atual=1, total=3),
    in_credito("PAGAMENTO RECEBIDO", 1980.0, "2026-08-12", "2026-09-10", "4821"),
    in_credito("ESTORNO LOJA", 10.0, "2026-08-15", "2026-09-10", "4821", categoria="Crédito/estorno"),
    in_compra("Loja Z", 15.0, "2026-08-18", "2026-09-10", "4821"),
    in_compra("Loja Ltda X", 1234.56, "2026-08-20", "2026-09-10", "4821", atual=2, total=10),
], [
    "Linha 10: sem descrição, ignorada.",
    "Linha 11: data '31/02/2026' não existe no calendário, ignorada.",
    "Linha 13: valor '-R$ abc' não reconhecido, ignorada.",
])})

# Latin-1, an invoice of July purchases due in January, the card row later and
# without the "Principal".
FATURA_IN_LATIN1 = (
    CAB_IN
    + '"Vencimento","10/01","","","","",""\n'
    + '"Cartão adicional","final 7390","","","","",""\n'
    + in_linha("02/07/2026", "Açougue São João", "Compra à vista", "-R$ 88,00", ref="5234 **** **** 9876")
    + in_linha("20/07/2026", "Padaria", "Compra à vista", "-R$ 12,00", ref="5234 **** **** 9876")
)
caso(IN, "fatura-inter-latin1.csv", FATURA_IN_LATIN1.encode("latin-1"), IN, {IN: ok([
    in_compra("Açougue São João", 88.0, "2026-07-02", "2027-01-10", "7390"),
    in_compra("Padaria", 12.0, "2026-07-20", "2027-01-10", "7390"),
])})
caso(IN, "sem_vencimento_nem_cartao.csv", CAB_IN + '"","","","","","",""\n'
     + in_linha("05/08/2026", "Mercado", "Compra à vista", "-R$ 50,00"), IN,
     {IN: ok([in_compra("Mercado", 50.0, "2026-08-05", "", "")])})
caso(IN, "so_cabecalho.csv", CAB_IN + '"Vencimento","10/09","","","","",""\n', IN, {IN: ok([], [
    "Reconheci o cabeçalho como fatura Inter, mas nenhuma linha tinha data de compra válida. Confira se o arquivo "
    "tem mesmo os lançamentos (e não só o resumo)."])})
caso(IN, "seis_colunas.csv", '"Descricao","Data","Cartao","Lançamento","Categoria","Tipo"\n', "generico_tabela",
     {IN: erro(ERRO_IN)})
caso(IN, "outra_ordem.csv", '"Data","Descricao","Cartao","Lançamento","Categoria","Tipo","Valor"\n',
     "generico_tabela", {IN: erro(ERRO_IN)})
caso(IN, "vazio.csv", "", "generico_tabela", {IN: erro("O arquivo está vazio.")})

# --------------------------------------------------------------- generic table

GE = "generico_tabela"
ERRO_GE = ("Não encontrei as colunas necessárias neste arquivo. Preciso de pelo menos uma coluna de DATA e uma de "
           "VALOR (a de descrição é muito recomendada). Os nomes podem variar (Data/Date/Dia, "
           "Valor/Amount/Débito/Crédito, Descrição/Histórico/Lançamento) e a ordem não importa -- mas alguma delas "
           "precisa existir no cabeçalho.")
SEM_CATEGORIA = SEM_CATEGORIA_GE
NADA_GE = ("Reconheci o cabeçalho, mas nenhuma linha tinha data e valor válidos ao mesmo tempo. Confira se a "
           "planilha tem mesmo os lançamentos (e não só um resumo).")


def ge_despesa(desc, valor, data, categoria="Cartão", **k):
    return rec(GE, "despesa", desc, valor, data, categoria=categoria, **k)


def ge_mov(desc, valor, data, categoria, **k):
    return rec(GE, "movimentacao", desc, valor, data, categoria=categoria, **k)


NI = "Lançamento não identificado"

# A statement (it has a balance column) with a bank's title lines first, in
# Latin-1 with semicolons, and every keyword class.
EXTRATO_GE = (
    "Banco Exemplo S.A.\n"
    "CNPJ 12.345.678/0001-90\n"
    "Agência 0001 Conta 12345-6\n"
    "Período: 01/08/2026 a 31/08/2026\n"
    "\n"
    "Data;Histórico;Valor;Saldo\n"
    "31/07/2026;Saldo anterior;1.000,00;1.000,00\n"
    "01/08/2026;Compra no débito PADARIA;-50,00;950,00\n"
    "01/08/2026;Débito automático LUZ;-80,00;\n"
    "01/08/2026;Debito em conta SEGURO;-20,00;\n"
    "02/08/2026;PIX ENVIADO Fulano;-100,00;\n"
    "02/08/2026;Transferência recebida pelo Pix Beltrano;200,00;\n"
    "02/08/2026;TED ENVIADA banco 001;-300,00;\n"
    "02/08/2026;DOC RECEBIDO;300,00;\n"
    "03/08/2026;Pagamento de fatura cartão;-1.234,56;\n"
    "03/08/2026;Estorno compra;15,00;\n"
    "03/08/2026;Resgate CDB;500,00;\n"
    "03/08/2026;Aplicação automática;-500,00;\n"
    "04/08/2026;Compra de ações ITSA4;-400,00;\n"
    "04/08/2026;Rendimento poupança;3,21;\n"
    "04/08/2026;Depósito em dinheiro;100,00;\n"
    "05/08/2026;Pagamento de boleto;-99,90;\n"
    "05/08/2026;Saque 24h;-60,00;\n"
    "05/08/2026;Tarifa de pacote;-19,90;\n"
    "05/08/2026;IOF;-0,38;\n"
    "05/08/2026;Drogaria Moraes;-30,00;\n"
    "06/08/2026;Loja X;1.000,00;\n"
    "6/8/2026;Outra loja;+1.000,00;\n"
    "2026-08-07;Mercado;1.234;\n"
    "07.08.2026;Feira;-10,00;\n"
    "07/08/26 10:32;Banca;-5,00;\n"
    "45123;Serial como texto;-1,00;\n"
    "08/08/2026;Sem valor;;\n"
    "08/08/2026;Valor estrangeiro;R$ -10,00;\n"
    "08/08/2026;Entre parênteses;(10,00);\n"
    "08/08/2026;Menos no fim;10,00-;\n"
    "08/08/2026;;-7,00;\n"
    "TOTAL;;2.000,00;\n"
    "31/08/2026;TOTAL;2.000,00;\n"
    ";;;\n"
)
caso(GE, "extrato_banco.csv", EXTRATO_GE.encode("latin-1"), GE, {GE: ok([
    ge_despesa("Compra no débito PADARIA", 50.0, "2026-08-01", pago=True),
    ge_despesa("Débito automático LUZ", 80.0, "2026-08-01", pago=True),
    ge_despesa("Debito em conta SEGURO", 20.0, "2026-08-01", pago=True),
    ge_mov("PIX ENVIADO Fulano", -100.0, "2026-08-02", "Pix enviado"),
    ge_mov("Transferência recebida pelo Pix Beltrano", 200.0, "2026-08-02", "Pix recebido"),
    ge_mov("TED ENVIADA banco 001", -300.0, "2026-08-02", "Transferência enviada"),
    ge_mov("DOC RECEBIDO", 300.0, "2026-08-02", "Transferência recebida"),
    ge_mov("Pagamento de fatura cartão", -1234.56, "2026-08-03", "Pagamento de fatura"),
    ge_mov("Estorno compra", 15.0, "2026-08-03", "Crédito/estorno"),
    ge_mov("Resgate CDB", 500.0, "2026-08-03", "Resgate RDB"),
    ge_mov("Aplicação automática", -500.0, "2026-08-03", "Aplicação RDB"),
    ge_mov("Compra de ações ITSA4", -400.0, "2026-08-04", "Compra de investimento"),
    ge_mov("Rendimento poupança", 3.21, "2026-08-04", "Rendimento"),
    ge_mov("Depósito em dinheiro", 100.0, "2026-08-04", "Crédito em conta"),
    ge_despesa("Pagamento de boleto", 99.9, "2026-08-05", pago=True),
    ge_despesa("Saque 24h", 60.0, "2026-08-05", pago=True),
    ge_despesa("Tarifa de pacote", 19.9, "2026-08-05", pago=True),
    ge_despesa("IOF", 0.38, "2026-08-05"),
    ge_despesa("Drogaria Moraes", 30.0, "2026-08-05", categoria="Diversos"),
    ge_mov("Loja X", 1000.0, "2026-08-06", NI),
    ge_mov("Outra loja", 1000.0, "2026-08-06", NI),
    ge_mov("Mercado", 1234.0, "2026-08-07", NI),
    ge_despesa("Feira", 10.0, "2026-08-07", categoria="Diversos"),
    ge_despesa("Banca", 5.0, "2026-08-07", categoria="Diversos"),
    ge_despesa("Entre parênteses", 10.0, "2026-08-08", categoria="Diversos"),
    ge_despesa("Menos no fim", 10.0, "2026-08-08", categoria="Diversos"),
    ge_despesa("Lançamento", 7.0, "2026-08-08", categoria="Diversos"),
], [SEM_CATEGORIA.format(9)])})

# Debit and credit columns, tab- and bar-separated, with the date last.
for nome, d in (("debito_credito_tab.csv", "\t"), ("debito_credito_barra.csv", "|")):
    texto = d.join(["Lançamento", "Débito", "Crédito", "Data"]) + "\n"
    texto += d.join(["Loja", "50,00", "", "01/08/2026"]) + "\n"
    texto += d.join(["Reembolso", "", "20,00", "02/08/2026"]) + "\n"
    texto += d.join(["Nada", "0,00", "0,00", "03/08/2026"]) + "\n"
    caso(GE, nome, texto, GE, {GE: ok([
        ge_despesa("Loja", 50.0, "2026-08-01", categoria="Diversos"),
        ge_mov("Reembolso", 20.0, "2026-08-02", "Crédito/estorno"),
    ], [SEM_CATEGORIA.format(1)])})

# A card invoice: the sign decides the kind of what no keyword matches, cards
# come from a column or the description, instalments from a column or a suffix.
FATURA_GE = (
    "Data,Estabelecimento,Valor,Parcela,Cartão\n"
    "01/08/2026,Loja X,\"89,90\",,\n"
    "02/08/2026,Ajuste,\"-50,00\",,\n"
    "03/08/2026,Padaria Final 1234,\"12,00\",,\n"
    "04/08/2026,Livraria,\"30,00\",,\u2022\u2022\u2022\u2022 3063\n"
    "05/08/2026,Posto terminado em 9876 - BR,\"100,00\",,1234567890123456789\n"
    "06/08/2026,Curso,\"150,00\",2 de 10,\n"
    "07/08/2026,Academia - 3/12,\"99,00\",,\n"
    "08/08/2026,Loja Ruim,\"10,00\",5/3,\n"
    "09/08/2026,Anuidade diferenciada,\"20,00\",,\n"
    "10/08/2026,Compra parcelada,\"40,00\",1/4,final 4321\n"
)
caso(GE, "fatura_generica.csv", FATURA_GE, GE, {GE: ok([
    ge_despesa("Loja X", 89.9, "2026-08-01", categoria="Diversos"),
    ge_mov("Ajuste", -50.0, "2026-08-02", NI),
    ge_despesa("Padaria", 12.0, "2026-08-03", categoria="Diversos", cartao="1234"),
    ge_despesa("Livraria", 30.0, "2026-08-04", categoria="Diversos", cartao="3063"),
    ge_despesa("Posto BR", 100.0, "2026-08-05", categoria="Diversos", cartao="9876"),
    ge_despesa("Curso", 150.0, "2026-08-06", categoria="Diversos", atual=2, total=10),
    ge_despesa("Academia", 99.0, "2026-08-07", categoria="Diversos", atual=3, total=12),
    ge_despesa("Loja Ruim", 10.0, "2026-08-08", categoria="Diversos"),
    ge_despesa("Anuidade diferenciada", 20.0, "2026-08-09"),
    ge_despesa("Compra parcelada", 40.0, "2026-08-10", cartao="4321", atual=1, total=4),
], [SEM_CATEGORIA.format(8)])})

# Identifiers: the whole identifier makes the key, so numbers sharing their
# first characters stay apart.
for_ids = "Data;Descrição;Valor;NSU\n01/08/2026;Loja A;-10,00;123456789012\n01/08/2026;Loja A;-10,00;123456789013\n" \
          "02/08/2026;Loja B;-5,00;  \n"
caso(GE, "identificadores.csv", for_ids, GE, {GE: ok([
    ge_mov("Loja A", -10.0, "2026-08-01", NI, chave=sha("generico_tabela:123456789012", 24)),
    ge_mov("Loja A", -10.0, "2026-08-01", NI, chave=sha("generico_tabela:123456789013", 24)),
    ge_mov("Loja B", -5.0, "2026-08-02", NI),
], [SEM_CATEGORIA.format(3)])})

# A column in another currency is not the value column when a domestic one exists.
caso(GE, "moeda_estrangeira.csv",
     "Data;Descrição;Valor (US$);Valor (R$)\n01/08/2026;Hotel;100.00;\"520,00\"\n02/08/2026;Loja;;\"30,00\"\n", GE,
     {GE: ok([
         ge_despesa("Hotel", 520.0, "2026-08-01", categoria="Diversos"),
         ge_despesa("Loja", 30.0, "2026-08-02", categoria="Diversos"),
     ], [SEM_CATEGORIA.format(2)])})
# Points decide the decimals in a column that never writes a comma.
caso(GE, "ponto_decimal.csv", "Date,Description,Amount\n2026-08-01,Coffee,1.234\n2026-08-02,Book,\"1,234.50\"\n", GE,
     {GE: ok([
         ge_despesa("Coffee", 1.234, "2026-08-01", categoria="Diversos"),
         ge_despesa("Book", 1234.5, "2026-08-02", categoria="Diversos"),
     ], [SEM_CATEGORIA.format(2)])})
caso(GE, "sem_cabecalho.csv", "Relatório\nSem colunas\n01/08/2026;10,00\n", GE, {GE: erro(ERRO_GE)})
caso(GE, "so_resumo.csv", "Data;Descrição;Valor\n31/08/2026;Saldo final;100,00\n;;\n", GE, {GE: ok([], [NADA_GE])})
caso(GE, "vazio.csv", "", GE, {GE: erro("O arquivo está vazio.")})
caso(GE, "planilha.ods", "x", GE,
     {GE: erro("Extensão '.ods' não é aceita para este tipo de importação (esperado: .csv, .xlsx).")})


# ------------------------------------------------- generic table, workbooks

def pasta_de_trabalho(abas):
    """abas: (name, rows); a row is a list of cell values (None: no cell). The
    zip is written again with fixed times, so every run gives the same bytes."""
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for nome, linhas in abas:
        ws = wb.create_sheet(nome)
        for linha in linhas:
            ws.append(linha)
    wb.properties.created = wb.properties.modified = datetime.datetime(2026, 1, 2, 3, 4, 5)
    bruto = io.BytesIO()
    wb.save(bruto)
    saida = io.BytesIO()
    with zipfile.ZipFile(bruto) as z, zipfile.ZipFile(saida, "w", zipfile.ZIP_DEFLATED) as novo:
        for info in z.infolist():
            novo.writestr(zipfile.ZipInfo(info.filename, date_time=(2026, 1, 2, 3, 4, 6)), z.read(info.filename),
                          zipfile.ZIP_DEFLATED)
    return saida.getvalue()


d = datetime.date
caso(GE, "extrato_generico.xlsx", pasta_de_trabalho([
    ("Capa", [["Banco Exemplo S.A."], ["Extrato de agosto de 2026"]]),
    ("Movimentos", [
        ["Banco Exemplo S.A."],
        [],
        ["Data", "Descrição", "Débito", "Crédito", "Saldo"],
        [d(2026, 8, 1), "Compra no débito MERCADO", 45.9, None, 954.1],
        [datetime.datetime(2026, 8, 2, 10, 30), "PIX RECEBIDO Fulano", None, 200, 1154.1],
        [d(2026, 8, 2), "Loja X", 10, None, None],
        ["03/08/2026", "Padaria", "12,50", None, None],
        [d(2026, 8, 4), "Saldo do dia", None, None, 1000],
        [45123, "Número sem formato de data", 1, None, None],
        [d(2026, 8, 5), "Tarifa zerada", 0, 0, None],
        [d(2026, 8, 6), 1234, 5, None, None],
    ]),
    # A header with fewer fields loses to the sheet above.
    ("Resumo", [["Data", "Valor"], [d(2026, 8, 31), 1000]]),
]), GE, {GE: ok([
    ge_despesa("Compra no débito MERCADO", 45.9, "2026-08-01", pago=True),
    ge_mov("PIX RECEBIDO Fulano", 200.0, "2026-08-02", "Pix recebido"),
    ge_despesa("Loja X", 10.0, "2026-08-02", categoria="Diversos"),
    ge_despesa("Padaria", 12.5, "2026-08-03", categoria="Diversos"),
    ge_despesa("1234", 5.0, "2026-08-06", categoria="Diversos"),
], [SEM_CATEGORIA.format(3)])})
# A "Por cartão" sheet alone is no Porto Seguro invoice: the generic importer reads it.
caso(GE, "por_cartao.xlsx", pasta_de_trabalho([
    ("Por cartão", [["Data", "Descrição", "Valor", "Cartão"], [d(2026, 8, 1), "anuidade", 39.9, "0113"]]),
]), GE, {GE: ok([ge_despesa("anuidade", 39.9, "2026-08-01", cartao="0113")])})
caso(GE, "sem_cabecalho.xlsx", pasta_de_trabalho([("Plan1", [["Relatório"], ["sem colunas", 1]])]), GE,
     {GE: erro(ERRO_GE)})
caso(GE, "vazia.xlsx", pasta_de_trabalho([("Plan1", [])]), GE, {GE: erro("O arquivo está vazio.")})


# ------------------------------------------------------------ zip safety check
# Zip files whose central directory declares sizes the entries do not have: the
# check reads only what is declared and inflates nothing.

ZIPS = []


def zip_declarado(nome, entradas):
    """entradas: (name, content, declared uncompressed size or None)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for n, conteudo, _ in entradas:
            z.writestr(zipfile.ZipInfo(n, date_time=(2026, 1, 2, 3, 4, 6)), conteudo)
    dados = bytearray(buf.getvalue())
    declarados = [d for _, _, d in entradas]
    for assinatura, deslocamento in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        pos = 0
        for d in declarados:
            pos = dados.index(assinatura, pos)
            if d is not None:
                struct.pack_into("<I", dados, pos + deslocamento, d)
            pos += 4
    ZIPS.append((nome, bytes(dados)))


MIB = 1024 * 1024
zip_declarado("declarado_150_60.xlsx", [("xl/a.xml", b"<a/>", 150 * MIB), ("xl/b.xml", b"<b/>", 60 * MIB)])
zip_declarado("declarado_150_50.xlsx", [("xl/a.xml", b"<a/>", 150 * MIB), ("xl/b.xml", b"<b/>", 50 * MIB)])
zip_declarado("macro.xlsx", [("[Content_Types].xml", b"<Types/>", None), ("xl/vbaProject.bin", b"\x00" * 16, None)])
zip_declarado("macro_maiusculas.xlsx", [("xl/VBAPROJECT.BIN", b"\x00", None)])
zip_declarado("bin_sem_vba.xlsx", [("xl/printerSettings1.bin", b"\x00", None), ("xl/workbook.xml", b"<w/>", None)])
ZIPS.append(("nao_zip.xlsx", b"isto nao e um zip"))
ZIPS.append(("pk_corrompido.xlsx", b"PK\x03\x04" + b"\x00" * 40))
ZIPS.append(("vazio.xlsx", b""))


def main():
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "tests", "importadores", "dados")
    for pasta, nome, conteudo, reconhecido_por, importacoes in CASOS:
        d = os.path.join(destino, pasta)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, nome), "wb") as f:
            f.write(conteudo)
        esperado = {"arquivo": nome, "reconhecido_por": reconhecido_por, "importacoes": importacoes}
        with open(os.path.join(d, nome + ".esperado.json"), "w", encoding="utf-8") as f:
            json.dump(esperado, f, ensure_ascii=False, indent=1)
            f.write("\n")
    d = os.path.join(destino, "base")
    os.makedirs(d, exist_ok=True)
    for nome, conteudo in ZIPS:
        with open(os.path.join(d, nome), "wb") as f:
            f.write(conteudo)
    print("%d casos e %d arquivos zip em %s" % (len(CASOS), len(ZIPS), destino))


if __name__ == "__main__":
    main()
