#!/usr/bin/python3
"""Makes the golden files of the OFX importer's tests.

    /usr/bin/python3 tools/gerar_fixtures_ofx.py [pasta_de_saida]
    (default: tests/importadores/dados/ofx of the repository)

The statements are made up here, one per shape banks export: OFX 1.x SGML
whose leaf elements have no end tags and whose aggregates sometimes lose
theirs, OFX 2.x XML, Latin-1 and windows-1252 text under every way of declaring
it, a bank account beside two cards, and files that must be refused. Beside each
input, <nome>.esperado.json holds, in the format of
tools/gerar_fixtures_importadores.py, the importer that recognises it and the
records and notices (or the error) it must give. The duplicate keys are
computed here with hashlib from the account and the bank's transaction id,
never by the program under test.
"""

import hashlib
import json
import os
import re
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTE = "ofx"
NI = "Lançamento não identificado"


def sha(texto, n):
    return hashlib.sha256(texto.encode("utf-8")).hexdigest()[:n]


def conta_chave(cartao, banco="", agencia="", conta=""):
    alfa = lambda s: "".join(c for c in s.upper() if c.isascii() and c.isalnum())
    sem_zeros = lambda s: (alfa(s).lstrip("0") or alfa(s)[-1:]) if alfa(s) else ""
    if cartao:
        return alfa(conta)
    return "%s/%s/%s" % (sem_zeros(banco), sem_zeros(agencia), alfa(conta))


def rec(conta, fitid, tipo, descricao, valor, data, categoria="Cartão", cartao="", atual=1, total=1, pago=False,
        abate=False, vez=1):
    base = "ofx|%s|%s" % (conta, fitid) + ("|%d" % vez if vez > 1 else "")
    parcelado = total > 1
    d = " ".join(descricao.strip().lower().split())
    grupo = sha("|".join([FONTE, cartao.strip().lower(), d, str(total)]), 12) if parcelado else ""
    return {
        "tipo": tipo, "descricao": descricao, "valor": valor, "data": data, "fonte": FONTE,
        "categoria": categoria, "cartao_nome": cartao, "parcelado": parcelado, "parcela_atual": atual,
        "parcelas_total": total, "grupo_parcelamento": grupo, "origem_import_id": sha(base, 24), "origem": "",
        "destino": "", "pago": pago, "vencimento_fatura": "", "abate_fatura": abate,
    }


CASOS = []


def caso(nome, conteudo, reconhecido_por, esperado):
    CASOS.append((nome, conteudo, reconhecido_por, {reconhecido_por: esperado} if reconhecido_por == FONTE
                  else esperado))


def ok(lancamentos, avisos=()):
    return {"lancamentos": list(lancamentos), "avisos": list(avisos)}


def erro(texto):
    return {"erro": texto}


def linha_de(conteudo, fitid):
    """Line of the <STMTTRN> that holds this FITID."""
    texto = conteudo.decode("latin-1")
    inicio = texto.rfind("<STMTTRN>", 0, texto.index("<FITID>" + fitid))
    return texto[:inicio].count("\n") + 1


def cabecalho_sgml(encoding="USASCII", charset="1252"):
    return ("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:%s\r\nCHARSET:%s\r\n"
            "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n" % (encoding, charset))


SIGNON_SGML = ("<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
               "<DTSERVER>20261105120000[-3:BRT]\r\n<LANGUAGE>POR\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n")


def trn_sgml(tipo, data, valor, fitid, nome=None, memo=None, fechar=True, extra=""):
    s = "<STMTTRN>\r\n<TRNTYPE>%s\r\n" % tipo
    if data is not None:
        s += "<DTPOSTED>%s\r\n" % data
    s += "<TRNAMT>%s\r\n<FITID>%s\r\n" % (valor, fitid)
    if nome is not None:
        s += "<NAME>%s\r\n" % nome
    if memo is not None:
        s += "<MEMO>%s\r\n" % memo
    s += extra
    if fechar:
        s += "</STMTTRN>\r\n"
    return s


def extrato_sgml(transacoes, banco="0341", agencia="0123", conta="45678-9", saldo=None, fechar_lista=True,
                 moeda="BRL"):
    s = ("<STMTTRNRS>\r\n<TRNUID>1001\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
         "<CURDEF>%s\r\n<BANKACCTFROM>\r\n<BANKID>%s\r\n<BRANCHID>%s\r\n<ACCTID>%s\r\n<ACCTTYPE>CHECKING\r\n"
         "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20261001\r\n<DTEND>20261031\r\n" % (moeda, banco, agencia,
                                                                                           conta))
    s += "".join(transacoes)
    if fechar_lista:
        s += "</BANKTRANLIST>\r\n"
    if saldo:
        s += "<LEDGERBAL>\r\n<BALAMT>%s\r\n<DTASOF>%s\r\n</LEDGERBAL>\r\n" % saldo
    s += "</STMTRS>\r\n</STMTTRNRS>\r\n"
    return s


def cartao_sgml(transacoes, conta, moeda="BRL"):
    return ("<CCSTMTTRNRS>\r\n<TRNUID>2001\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<CCSTMTRS>\r\n"
            "<CURDEF>%s\r\n<CCACCTFROM>\r\n<ACCTID>%s\r\n</CCACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20261001\r\n"
            "<DTEND>20261031\r\n%s</BANKTRANLIST>\r\n</CCSTMTRS>\r\n</CCSTMTTRNRS>\r\n"
            % (moeda, conta, "".join(transacoes)))


def arquivo_sgml(banco="", cartoes="", encoding="USASCII", charset="1252"):
    s = cabecalho_sgml(encoding, charset) + SIGNON_SGML
    if banco:
        s += "<BANKMSGSRSV1>\r\n" + banco + "</BANKMSGSRSV1>\r\n"
    if cartoes:
        s += "<CREDITCARDMSGSRSV1>\r\n" + cartoes + "</CREDITCARDMSGSRSV1>\r\n"
    return s + "</OFX>\r\n"


# ------------------------------------------------ bank statement, SGML, 1252
# Leaf elements without end tags, every other STMTTRN and the transaction list
# left open (the next aggregate closes them), one leaf with an end tag, an
# entity, an en dash of windows-1252, and a line of each kind the bank marks.

C1 = conta_chave(False, "0341", "0123", "45678-9")
TRN_1252 = [
    trn_sgml("POS", "20261001", "-45.90", "F001", memo="COMPRA CARTAO DEB PADARIA SÃO JOÃO", fechar=False),
    trn_sgml("DEBIT", "20261002120000[-3:BRT]", "-150.00", "F002", memo="PIX ENVIADO Fulano de Tal"),
    trn_sgml("CREDIT", "20261003", "2500.00", "F003", nome="SALARIO", memo="SALARIO EMPRESA X LTDA", fechar=False),
    trn_sgml("FEE", "20261005", "-19.90", "F004", memo="TARIFA PACOTE SERVIÇOS"),
    trn_sgml("INT", "20261006", "3.21", "F005", memo="REND PAGO APLIC AUT", fechar=False),
    trn_sgml("DEBIT", "20261007", "-12,50", "F006", nome="Café &amp; Cia", memo="Café &amp; Cia"),
    trn_sgml("XFER", "20261008", "-300.00", "F007", memo="TED 001 0001 BELTRANO"),
    trn_sgml("DEBIT", "20261009", "-80.00", "F008", nome="LUZ", memo="DEBITO AUTOMATICO \u2013 CEMIG"),
    trn_sgml("OTHER", "20261010", "0.00", "F009", memo="SALDO ANTERIOR"),
    trn_sgml("DEBIT", "20261011", "0.00", "F010", memo="AJUSTE"),
    trn_sgml("DEBIT", "20261399", "-5.00", "F011", memo="DATA RUIM"),
    trn_sgml("DEBIT", "20261012", "abc", "F012", memo="VALOR RUIM"),
    trn_sgml("DEBIT", "20261013", "-7.00", "F006", memo="OUTRO CAFE"),
    trn_sgml("DEP", "20261014000000.000[-03:BRT]", "500.00", "F014"),
    trn_sgml("DEBIT", "20261015", "-60.00", "F015", memo="SAQUE 24H BANCO"),
    trn_sgml("PAYMENT", "20261016", "-99.90", "F016", memo="PAGAMENTO DE BOLETO ESCOLA</MEMO>"),
    trn_sgml("DEBIT", "20261017", "-1234.56", "F017", memo="COMPRA NO DEBITO MERCADO BOM", fechar=False),
]
SGML_1252 = arquivo_sgml(extrato_sgml(TRN_1252, saldo=("1234.56", "20261031120000[-3:BRT]"),
                                      fechar_lista=False)).encode("cp1252")
L = lambda f: linha_de(SGML_1252, f)
caso("conta_sgml_1252.ofx", SGML_1252, FONTE, ok([
    rec(C1, "F001", "despesa", "COMPRA CARTAO DEB PADARIA SÃO JOÃO", 45.9, "2026-10-01", pago=True),
    rec(C1, "F002", "movimentacao", "PIX ENVIADO Fulano de Tal", -150.0, "2026-10-02", categoria="Pix enviado"),
    rec(C1, "F003", "movimentacao", "SALARIO EMPRESA X LTDA", 2500.0, "2026-10-03", categoria=NI),
    rec(C1, "F004", "movimentacao", "TARIFA PACOTE SERVIÇOS", -19.9, "2026-10-05", categoria="Tarifa/mensalidade"),
    rec(C1, "F005", "movimentacao", "REND PAGO APLIC AUT", 3.21, "2026-10-06", categoria="Rendimento"),
    rec(C1, "F006", "movimentacao", "Café & Cia", -12.5, "2026-10-07", categoria=NI),
    rec(C1, "F007", "movimentacao", "TED 001 0001 BELTRANO", -300.0, "2026-10-08",
        categoria="Transferência enviada"),
    rec(C1, "F008", "movimentacao", "LUZ - DEBITO AUTOMATICO \u2013 CEMIG", -80.0, "2026-10-09",
        categoria="Débito automático"),
    rec(C1, "F006", "movimentacao", "OUTRO CAFE", -7.0, "2026-10-13", categoria=NI, vez=2),
    rec(C1, "F014", "movimentacao", "Lançamento", 500.0, "2026-10-14", categoria="Crédito em conta"),
    rec(C1, "F015", "movimentacao", "SAQUE 24H BANCO", -60.0, "2026-10-15", categoria="Saque"),
    rec(C1, "F016", "movimentacao", "PAGAMENTO DE BOLETO ESCOLA", -99.9, "2026-10-16", categoria="Boleto"),
    rec(C1, "F017", "despesa", "COMPRA NO DEBITO MERCADO BOM", 1234.56, "2026-10-17", pago=True),
], [
    "Linha %d: 'SALDO ANTERIOR' é uma linha de saldo, não um lançamento -- ignorada." % L("F009"),
    "Linha %d: 'AJUSTE' tem valor zero, ignorado." % L("F010"),
    "Linha %d: data '20261399' não reconhecida, lançamento ignorado." % L("F011"),
    "Linha %d: valor 'abc' não reconhecido, lançamento ignorado." % L("F012"),
    "1 lançamento(s) da conta 45678-9 repetem o identificador (FITID) de outro do mesmo arquivo; entraram todos, "
    "cada um com chave própria -- confira se não são o mesmo lançamento em dobro.",
    "Saldo informado pelo banco para a conta 45678-9 em 31/10/2026: R$ 1.234,56.",
    "3 lançamento(s) do extrato entraram como \"Lançamento não identificado\" -- nem a descrição nem o tipo do "
    "lançamento no OFX dizem o que são. Dá pra confirmar assim mesmo e categorizar depois.",
]))

# ------------------------------------------------------- card statement, XML
# OFX 2.x: every element closed, a comment, CDATA, an empty element, a payee
# aggregate, instalments in the memo, a date only in DTUSER, upper-case .QFX.

CXML = conta_chave(True, conta="5234********9876")


def trn_xml(tipo, data, valor, fitid, interior):
    datas = "<DTPOSTED>%s</DTPOSTED>" % data if data else "<DTUSER>20261011</DTUSER>"
    return ("      <STMTTRN><TRNTYPE>%s</TRNTYPE>%s<TRNAMT>%s</TRNAMT><FITID>%s</FITID>%s</STMTTRN>\n"
            % (tipo, datas, valor, fitid, interior))


def arquivo_xml(mensagens, encoding="UTF-8"):
    return ('<?xml version="1.0" encoding="%s" standalone="no"?>\n'
            '<?OFX OFXHEADER="200" VERSION="211" SECURITY="NONE" OLDFILEUID="NONE" NEWFILEUID="NONE"?>\n'
            "<OFX>\n  <!-- extrato de teste: <STMTTRN> aqui dentro não conta -->\n"
            "  <SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
            "<DTSERVER>20261110</DTSERVER><LANGUAGE>POR</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
            % encoding) + mensagens + "</OFX>\n"


CARTAO_XML = arquivo_xml(
    "  <CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1</TRNUID>"
    "<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
    "    <CCSTMTRS><CURDEF>BRL</CURDEF><CCACCTFROM><ACCTID>5234********9876</ACCTID></CCACCTFROM>\n"
    "    <BANKTRANLIST><DTSTART>20261001</DTSTART><DTEND>20261031</DTEND>\n"
    + trn_xml("DEBIT", "20261001100000[-3:BRT]", "-120.50", "C001", "<NAME>Padaria Estrela</NAME><MEMO></MEMO>")
    + trn_xml("DEBIT", "20261002", "-250.00", "C002", "<MEMO>Curso de inglês - Parcela 3/10</MEMO>")
    + trn_xml("CREDIT", "20261005", "1980.00", "C003", "<MEMO>PAGAMENTO RECEBIDO</MEMO>")
    + trn_xml("CREDIT", "20261006", "30.00", "C004", "<MEMO>ESTORNO LOJA X</MEMO>")
    + trn_xml("DEBIT", "20261007", "-45.00", "C005",
              "<NAME>Loja &lt;Centro&gt;</NAME><MEMO><![CDATA[Loja <Centro> & Cia]]></MEMO>")
    + trn_xml("DEBIT", "20261008", "-10.00", "C006", "<NAME>=SOMA(A1)</NAME><MEMO/>")
    + trn_xml("DEBIT", "20261009", "-15.00", "C007",
              "<PAYEE><NAME>Uber do Brasil</NAME><ADDR1>Rua A</ADDR1><CITY>SP</CITY></PAYEE><MEMO>Viagem</MEMO>")
    + trn_xml("DEBIT", "20261010", "-89.90", "C008", "<NAME>Posto 24/7</NAME>")
    + trn_xml("DEBIT", None, "-5.00", "C009", "<MEMO>Banca</MEMO>")
    + "    </BANKTRANLIST>\n"
    "    <LEDGERBAL><BALAMT>-1500.00</BALAMT><DTASOF>20261031</DTASOF></LEDGERBAL>\n"
    "    </CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>\n").encode("utf-8")
caso("fatura_cartao_xml.QFX", CARTAO_XML, FONTE, ok([
    rec(CXML, "C001", "despesa", "Padaria Estrela", 120.5, "2026-10-01", cartao="9876"),
    rec(CXML, "C002", "despesa", "Curso de inglês", 250.0, "2026-10-02", cartao="9876", atual=3, total=10),
    rec(CXML, "C003", "movimentacao", "PAGAMENTO RECEBIDO", 1980.0, "2026-10-05", categoria="Pagamento de fatura",
        cartao="9876", abate=True),
    rec(CXML, "C004", "movimentacao", "ESTORNO LOJA X", 30.0, "2026-10-06", categoria="Crédito/estorno",
        cartao="9876", abate=True),
    rec(CXML, "C005", "despesa", "Loja <Centro> & Cia", 45.0, "2026-10-07", cartao="9876"),
    rec(CXML, "C006", "despesa", "'=SOMA(A1)", 10.0, "2026-10-08", cartao="9876"),
    rec(CXML, "C007", "despesa", "Uber do Brasil - Viagem", 15.0, "2026-10-09", cartao="9876"),
    rec(CXML, "C008", "despesa", "Posto 24/7", 89.9, "2026-10-10", cartao="9876"),
    rec(CXML, "C009", "despesa", "Banca", 5.0, "2026-10-11", cartao="9876"),
]))

# ----------------------------------------------------------- Latin-1 text
# XML declared ISO-8859-1 with windows-1252 characters in it, and SGML that
# says UTF-8 while writing Latin-1.

CL = conta_chave(False, "237", "4567", "0001234-5")
EXTRATO_LATIN1 = arquivo_xml(
    "  <BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
    "    <STMTRS><CURDEF>BRL</CURDEF><BANKACCTFROM><BANKID>237</BANKID><BRANCHID>4567</BRANCHID>"
    "<ACCTID>0001234-5</ACCTID><ACCTTYPE>SAVINGS</ACCTTYPE></BANKACCTFROM>\n"
    "    <BANKTRANLIST><DTSTART>20261001</DTSTART><DTEND>20261031</DTEND>\n"
    + trn_xml("POS", "20261003", "-88.00", "L1", "<MEMO>Açougue São João</MEMO>")
    + trn_xml("CREDIT", "20261004", "200.00", "L2", "<MEMO>Transferência recebida pelo Pix Beltrano</MEMO>")
    + trn_xml("DEBIT", "20261005", "-9.90", "L3", "<MEMO>Tarifa \u2013 pacote \u20ac</MEMO>")
    + "    </BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n", encoding="ISO-8859-1").encode("cp1252")
caso("extrato_latin1.ofx", EXTRATO_LATIN1, FONTE, ok([
    rec(CL, "L1", "despesa", "Açougue São João", 88.0, "2026-10-03", pago=True),
    rec(CL, "L2", "movimentacao", "Transferência recebida pelo Pix Beltrano", 200.0, "2026-10-04",
        categoria="Pix recebido"),
    rec(CL, "L3", "movimentacao", "Tarifa \u2013 pacote \u20ac", -9.9, "2026-10-05", categoria="Tarifa/mensalidade"),
]))

UTF8_MENTIROSO = arquivo_sgml(extrato_sgml([
    trn_sgml("DEBIT", "20261003", "-88.00", "U1", memo="COMPRA NO DEBITO Açougue"),
], banco="237", agencia="4567", conta="0001234-5"), encoding="UTF-8", charset="NONE").encode("latin-1")
caso("utf8_declarado_latin1.ofx", UTF8_MENTIROSO, FONTE, ok([
    rec(CL, "U1", "despesa", "COMPRA NO DEBITO Açougue", 88.0, "2026-10-03", pago=True),
], ["O arquivo diz estar em UTF-8, mas tem caracteres que não são UTF-8; li o texto como windows-1252. Confira os "
    "acentos das descrições."]))

# A header that says windows-1252 over UTF-8 bytes: the bytes win.
UTF8_EM_1252 = arquivo_sgml(extrato_sgml([
    trn_sgml("DEBIT", "20261003", "-88.00", "U1", memo="COMPRA NO DEBITO Açougue"),
], banco="237", agencia="4567", conta="0001234-5")).encode("utf-8")
caso("1252_declarado_utf8.ofx", UTF8_EM_1252, FONTE, ok([
    rec(CL, "U1", "despesa", "COMPRA NO DEBITO Açougue", 88.0, "2026-10-03", pago=True),
]))

DESCONHECIDO = arquivo_sgml(extrato_sgml([
    trn_sgml("POS", "20261003", "-12.00", "K1", memo="Açaí da Praça"),
], banco="237", agencia="4567", conta="0001234-5"), charset="KOI8-R").encode("cp1252")
caso("charset_desconhecido.ofx", DESCONHECIDO, FONTE, ok([
    rec(CL, "K1", "despesa", "Açaí da Praça", 12.0, "2026-10-03", pago=True),
], ["O arquivo declara a codificação de caracteres 'KOI8-R', que não conheço; li o texto como windows-1252. "
    "Confira os acentos das descrições."]))

# ------------------------------------------------ one account and two cards
# UTF-8 SGML whose leaf elements do have end tags, a card in dollars, and a
# card statement the bank could not make.

CB = conta_chave(False, "", "", "98765-4")
CC1 = conta_chave(True, conta="4111111111111111")
CC2 = conta_chave(True, conta="5500 0000 0000 0004")
MISTO = arquivo_sgml(
    extrato_sgml([
        "<STMTTRN>\r\n<TRNTYPE>DEBIT</TRNTYPE>\r\n<DTPOSTED>20261020</DTPOSTED>\r\n<TRNAMT>-1500.00</TRNAMT>\r\n"
        "<FITID>B1</FITID>\r\n<MEMO>PAGAMENTO DE FATURA CARTÃO</MEMO>\r\n</STMTTRN>\r\n",
        "<STMTTRN>\r\n<TRNTYPE>CREDIT</TRNTYPE>\r\n<DTPOSTED>20261021</DTPOSTED>\r\n<TRNAMT>950.00</TRNAMT>\r\n"
        "<FITID>B2</FITID>\r\n<MEMO>Transferência recebida pelo Pix</MEMO>\r\n</STMTTRN>\r\n",
    ], banco="", agencia="", conta="98765-4"),
    cartoes=cartao_sgml([
        trn_sgml("DEBIT", "20261002", "-59.90", "X1", memo="Livraria Cultura"),
        trn_sgml("CREDIT", "20261010", "1500.00", "X2", memo="Pagamento recebido"),
    ], "4111111111111111")
    + cartao_sgml([
        trn_sgml("DEBIT", "20261003", "-20.00", "Y1", memo="Netflix.com - 1/1"),
    ], "5500 0000 0000 0004", moeda="USD")
    + "<CCSTMTTRNRS>\r\n<TRNUID>2002\r\n<STATUS>\r\n<CODE>2003\r\n<SEVERITY>ERROR\r\n"
      "<MESSAGE>Cartão adicional não encontrado\r\n</STATUS>\r\n</CCSTMTTRNRS>\r\n",
    encoding="UTF-8", charset="NONE").encode("utf-8")
caso("conta_e_cartoes.ofx", MISTO, FONTE, ok([
    rec(CB, "B1", "movimentacao", "PAGAMENTO DE FATURA CARTÃO", -1500.0, "2026-10-20",
        categoria="Pagamento de fatura"),
    rec(CB, "B2", "movimentacao", "Transferência recebida pelo Pix", 950.0, "2026-10-21", categoria="Pix recebido"),
    rec(CC1, "X1", "despesa", "Livraria Cultura", 59.9, "2026-10-02", cartao="1111"),
    rec(CC1, "X2", "movimentacao", "Pagamento recebido", 1500.0, "2026-10-10", categoria="Pagamento de fatura",
        cartao="1111", abate=True),
    rec(CC2, "Y1", "despesa", "Netflix.com - 1/1", 20.0, "2026-10-03", cartao="0004"),
], [
    "O banco informou um problema no extrato (código 2003): Cartão adicional não encontrado",
    "O extrato do cartão 5500 0000 0000 0004 está na moeda 'USD'; os valores entraram como vieram, sem conversão "
    "para reais.",
]))

# The same account twice (two periods), its bank and branch written with and
# without leading zeros: one account.
MESMA_CONTA = arquivo_sgml(
    extrato_sgml([trn_sgml("DEBIT", "20260905", "-10.00", "M1", memo="Pix enviado Ana")],
                 banco="0001", agencia="01234", conta="5678-9")
    + extrato_sgml([trn_sgml("DEBIT", "20261005", "-20.00", "M2", memo="Pix enviado Ana")],
                   banco="1", agencia="1234", conta="56789")).encode("ascii")
CM = conta_chave(False, "1", "1234", "56789")
caso("mesma_conta_dois_periodos.ofx", MESMA_CONTA, FONTE, ok([
    rec(CM, "M1", "movimentacao", "Pix enviado Ana", -10.0, "2026-09-05", categoria="Pix enviado"),
    rec(CM, "M2", "movimentacao", "Pix enviado Ana", -20.0, "2026-10-05", categoria="Pix enviado"),
]))

# Two bank accounts: the screen records one account at a time.
DUAS_CONTAS = arquivo_sgml(
    extrato_sgml([trn_sgml("DEBIT", "20261005", "-10.00", "D1", memo="Pix enviado")], conta="45678-9")
    + extrato_sgml([trn_sgml("DEBIT", "20261005", "-10.00", "D1", memo="Pix enviado")], conta="11111-2",
                   agencia="0999")).encode("ascii")
caso("duas_contas.ofx", DUAS_CONTAS, FONTE, erro(
    "Este arquivo OFX traz extratos de 2 contas (45678-9, 11111-2), e cada importação grava o extrato de uma conta "
    "só. Baixe no banco um arquivo para cada conta e importe um de cada vez."))

# ------------------------------------------------------------- bad input

ERRO_NAO_OFX = ("Este arquivo não parece ser um extrato OFX -- não encontrei a marca <OFX> nem um extrato de conta "
                "ou de cartão.")
caso("doctype.ofx", ('<?xml version="1.0"?>\n<!DOCTYPE OFX [<!ENTITY x "xxxxxxxxxxxxxxxx">]>\n'
                     "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><MEMO>&x;</MEMO>"
                     "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n").encode(), FONTE,
     erro("Este arquivo OFX traz uma declaração de DOCTYPE ou de entidade, que um extrato de banco não usa -- "
          "recusado por segurança."))
caso("nao_ofx.ofx", "Data;Descrição;Valor\n01/10/2026;Padaria;-10,00\n".encode(), FONTE, erro(ERRO_NAO_OFX))
caso("vazio.ofx", b"", FONTE, erro(ERRO_NAO_OFX))
caso("so_investimentos.ofx", (cabecalho_sgml() + SIGNON_SGML + "<INVSTMTMSGSRSV1>\r\n<INVSTMTTRNRS>\r\n"
                                "<TRNUID>1\r\n</INVSTMTTRNRS>\r\n</INVSTMTMSGSRSV1>\r\n</OFX>\r\n").encode(), FONTE,
     erro("Este arquivo OFX só tem extrato de investimentos, que esta importação não lê -- exporte o extrato da "
          "conta ou a fatura do cartão."))
caso("sem_extrato.ofx", (cabecalho_sgml() + SIGNON_SGML + "</OFX>\r\n").encode(), FONTE,
     erro("Não encontrei extrato de conta (BANKMSGSRSV1) nem de cartão (CREDITCARDMSGSRSV1) neste arquivo OFX."))
SEM_LANCAMENTOS = arquivo_sgml(extrato_sgml([], saldo=("0.00", "20261031"))).encode()
caso("sem_lancamentos.ofx", SEM_LANCAMENTOS, FONTE, ok([], [
    "Saldo informado pelo banco para a conta 45678-9 em 31/10/2026: R$ 0,00.",
    "O arquivo OFX tem o extrato, mas nenhum lançamento nele.",
]))

# Cut off in the middle of a tag, with a tag that never closes before it: what
# came before is read.
CORTADO = (cabecalho_sgml() + SIGNON_SGML + "<BANKMSGSRSV1>\r\n" + extrato_sgml([
    trn_sgml("DEBIT", "20261002", "-150.00", "T1", memo="PIX ENVIADO Fulano"),
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20261003\r\n<TRNAMT>-5.00\r\n<FITID>T2\r\n<MEMO COMPRA X\r\n"
    "</STMTTRN>\r\n",
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20261004\r\n<FITID>T3\r\n<TRNAM",
]))
CORTADO = CORTADO[:CORTADO.index("<TRNAM</BANKTRANLIST>") + len("<TRNAM")].encode()
CT = conta_chave(False, "0341", "0123", "45678-9")
caso("cortado.ofx", CORTADO, FONTE, ok([
    rec(CT, "T1", "movimentacao", "PIX ENVIADO Fulano", -150.0, "2026-10-02", categoria="Pix enviado"),
    rec(CT, "T2", "movimentacao", "Lançamento", -5.0, "2026-10-03", categoria=NI),
], [
    "O arquivo termina no meio de uma marca (falta o '>' que a fecha); li o que vinha antes dela.",
    "1 marca(s) sem o '>' que as fecha foram ignoradas.",
    "Linha %d: lançamento sem valor, ignorado." % linha_de(CORTADO, "T3"),
    "1 lançamento(s) do extrato entraram como \"Lançamento não identificado\" -- nem a descrição nem o tipo do "
    "lançamento no OFX dizem o que são. Dá pra confirmar assim mesmo e categorizar depois.",
]))
# Another extension: not an OFX file for recognition, whatever it holds.
caso("extrato_ofx.txt", SEM_LANCAMENTOS, "generico_tabela", {
    FONTE: erro("Extensão '.txt' não é aceita para este tipo de importação (esperado: .ofx, .qfx).")})


def main():
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "tests", "importadores", "dados", "ofx")
    os.makedirs(destino, exist_ok=True)
    for nome, conteudo, reconhecido_por, importacoes in CASOS:
        with open(os.path.join(destino, nome), "wb") as f:
            f.write(conteudo)
        esperado = {"arquivo": nome, "reconhecido_por": reconhecido_por, "importacoes": importacoes}
        with open(os.path.join(destino, nome + ".esperado.json"), "w", encoding="utf-8") as f:
            json.dump(esperado, f, ensure_ascii=False, indent=1)
            f.write("\n")
    print("%d casos em %s" % (len(CASOS), destino))


if __name__ == "__main__":
    main()
