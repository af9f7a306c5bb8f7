// Puts a web page's program into the page: the .wasm as base64 where the page says @WASM@, the
// .js where it says @JS@.
//   node onePage.mjs PAGE.html.in PROGRAM.js PROGRAM.wasm PAGE.html
import { readFileSync, writeFileSync } from 'node:fs';

const [template, js, wasm, page] = process.argv.slice(2);
if (!page) {
  console.error('usage: node onePage.mjs PAGE.html.in PROGRAM.js PROGRAM.wasm PAGE.html');
  process.exit(2);
}
const script = readFileSync(js, 'utf8');
// Inside a <script> element the HTML parser ends the script at "</script", and "<!--" with
// "<script" changes how it reads on: such text would need rewriting, and emcc gives none.
const unsafe = script.match(/<\/script|<!--|<script/i);
if (unsafe) {
  console.error(`onePage: ${js} holds "${unsafe[0]}", which cannot stand inside a <script> element`);
  process.exit(1);
}
const parts = readFileSync(template, 'utf8').split(/@WASM@|@JS@/);
if (parts.length !== 3) {
  console.error(`onePage: ${template} does not hold @WASM@ and then @JS@ once each`);
  process.exit(1);
}
writeFileSync(page, parts[0] + readFileSync(wasm).toString('base64') + parts[1] + script + parts[2]);
