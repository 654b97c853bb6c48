// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a three-page document with pdf-lib's default save() (object
// streams and a cross-reference stream) to the path given as argument.
'use strict';
const fs = require('fs');
const { PDFDocument, StandardFonts } = require('pdf-lib');

async function main() {
  const doc = await PDFDocument.create();
  doc.setTitle('Pedido de material');
  doc.setAuthor('Compras');
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const lines = ['Pedido 2026-118: 40 sillas', 'Entrega en el almacen central', 'Pago a 30 dias'];
  for (const line of lines) {
    const page = doc.addPage([595.28, 841.89]);
    page.drawText(line, { x: 72, y: 760, size: 14, font });
  }
  fs.writeFileSync(process.argv[2], await doc.save());
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
