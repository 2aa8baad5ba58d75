// Reads a PNG of the screen into palette indexes, as the tests compare
// screens: 8-bit RGB(A) or palette images of any bit depth, no interlace.
import { inflateSync } from 'node:zlib';
import { readFileSync } from 'node:fs';

export const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];

const byColour = new Map(PALETTE.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));

// RGBA bytes -> palette indexes; throws on a colour outside the palette,
// or with lenient gives it 255 (a page's text around the screen).
export function indexesOfRgba(rgba, width, height, what, lenient = false) {
  const out = new Uint8Array(width * height);
  for (let i = 0; i < out.length; ++i) {
    const key = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    let index = byColour.get(key);
    if (index === undefined && lenient) index = 255;
    if (index === undefined) {
      throw new Error(`${what}: pixel (${i % width}, ${Math.floor(i / width)}) has colour ` +
                      `#${key.toString(16).padStart(6, '0')}, outside the 16-colour palette`);
    }
    out[i] = index;
  }
  return out;
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodePng(bytes, what) {
  const { width, height, rgba } = decodePngRgba(bytes, what);
  return { width, height, indexes: indexesOfRgba(rgba, width, height, what) };
}

// Any 8-bit RGB(A) or palette PNG as RGBA bytes (a page's screenshot).
export function decodePngRgba(bytes, what) {
  const buf = Buffer.from(bytes);
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error(`${what}: not a PNG`);
  let width = 0, height = 0, depth = 0, type = 0, plte = null;
  const idat = [];
  for (let at = 8; at < buf.length;) {
    const len = buf.readUInt32BE(at), kind = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      depth = data[8]; type = data[9];
      if (data[12] !== 0) throw new Error(`${what}: interlaced PNG`);
    } else if (kind === 'PLTE') {
      plte = data;
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    at += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bpp = Math.max(1, (channels * depth) >> 3);
  const stride = (width * channels * depth + 7) >> 3;
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? rows[y * stride + x - bpp] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      const p = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      rows[y * stride + x] = (v + p) & 0xFF;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let r, g, b;
      if (type === 3) {
        const bit = x * depth;
        const index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        [r, g, b] = [plte[index * 3], plte[index * 3 + 1], plte[index * 3 + 2]];
      } else if (type === 2 || type === 6) {
        const at = y * stride + x * channels;
        [r, g, b] = [rows[at], rows[at + 1], rows[at + 2]];
      } else {
        throw new Error(`${what}: PNG colour type ${type} is not a screen`);
      }
      rgba.set([r, g, b, 255], (y * width + x) * 4);
    }
  }
  return { width, height, rgba };
}

export function readPng(path) {
  return decodePng(readFileSync(path), path);
}

// A PNG file's bytes without its "Kolvaro-Draw session" chunk: pictures of
// one screen from the page and the desktop differ only in the session each
// holds (what each recorded of the same input).
export function withoutSession(bytes) {
  const keyword = Buffer.from('Kolvaro-Draw session\0', 'latin1');
  let at = 8;
  while (at + 12 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'iTXt' && bytes.subarray(at + 8, at + 8 + keyword.length).equals(keyword)) {
      return Buffer.concat([bytes.subarray(0, at), bytes.subarray(at + 12 + length)]);
    }
    if (type === 'IEND') break;
    at += 12 + length;
  }
  return bytes;
}
