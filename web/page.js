// The page around the program: notices, the buttons, files dropped or chosen, links.
// Flights travel as plain text only: a link carries its flight deflated and in base64url
// in the fragment (so no server ever sees it), and nothing read from an address or a file
// is ever run; the program gets the text and checks every line of it.
'use strict';

const kFlightFile = '/flight.txt';
const kLargestFlight = 16 * 1024 * 1024;  // bytes of text; a longer one is no flight of ours
const kNoticeMs = 2500;

const $ = (id) => document.getElementById(id);

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // What the page has shown, for the curious and for the tests.
  zoomscapeState: { frames: 0, cycles: 0, firstFrameMs: null, seed: 0, picture: '', builds: 0,
                    notices: [], problems: [], link: '' },
  zoomscapeOffered: null,
};

let noticeTimer = 0;
Module.zoomscapeNotice = (text, problem) => {
  const state = Module.zoomscapeState;
  if (problem) {
    state.problems.push(text);
    $('problem').textContent = text;
    console.warn('zoomscape: ' + text);
    return;
  }
  state.notices.push(text);
  $('notice').textContent = text;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => { $('notice').textContent = ''; }, kNoticeMs);
};

function saveBlob(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function stamp() {
  return new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
}

// The frame comes bottom row first, as OpenGL reads it.
Module.zoomscapeSaveFrame = (rgba, w, h) => {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext('2d');
  const image = context.createImageData(w, h);
  const row = w * 4;
  for (let y = 0; y < h; y++) image.data.set(rgba.subarray((h - 1 - y) * row, (h - y) * row), y * row);
  context.putImageData(image, 0, 0);
  const name = 'zoomscape-' + stamp() + '.png';
  canvas.toBlob((png) => {
    Module.zoomscapeState.lastShot = { name: name, size: png.size, width: w, height: h };
    saveBlob(png, name);
    Module.zoomscapeNotice('frame saved as ' + name, false);
  }, 'image/png');
};

function offer(text, from, problem) {
  Module.zoomscapeOffered = { text: text, from: from, problem: problem || '' };
}

function flightText() {
  try {
    return Module.FS.readFile(kFlightFile, { encoding: 'utf8' });
  } catch (e) {
    return '';
  }
}

// base64url without padding, the characters an address carries as they are.
function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) return null;
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
  try {
    const binary = atob(padded);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;
  }
}

async function through(stream, bytes) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

async function linkFor(text) {
  const packed = await through(new CompressionStream('deflate-raw'), new TextEncoder().encode(text));
  return location.origin + location.pathname + '#flight=' + toBase64Url(packed);
}

// A link's flight: the fragment after "flight=", inflated. Whatever fails is one line.
async function readLink(fragment) {
  const from = "the link's flight";
  const bytes = fromBase64Url(fragment);
  if (bytes === null || bytes.length === 0) {
    offer('', from, from + ' is not base64url text: the link is damaged');
    return;
  }
  let text;
  try {
    const inflated = await through(new DecompressionStream('deflate-raw'), bytes);
    if (inflated.length > kLargestFlight) throw new Error('too long');
    text = new TextDecoder('utf-8', { fatal: true }).decode(inflated);
  } catch (e) {
    offer('', from, from + ' cannot be unpacked: the link is cut short or damaged');
    return;
  }
  offer(text, from);
}

function readAddress() {
  const fragment = location.hash.slice(1);
  if (fragment.startsWith('flight=')) readLink(fragment.slice(7));
  else if (fragment !== '' && !fragment.startsWith('seed=')) {
    Module.zoomscapeNotice('the address holds neither #seed=N nor a flight: a fresh flight', true);
  }
}

function openFile(file) {
  if (file.size > kLargestFlight) {
    offer('', file.name, file.name + ' is too large to be a flight');
    return;
  }
  file.arrayBuffer().then((buffer) => {
    try {
      offer(new TextDecoder('utf-8', { fatal: true }).decode(buffer), file.name);
    } catch (e) {
      offer('', file.name, file.name + ' is not text: no flight');
    }
  });
}

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

$('fullscreen').onclick = fullScreen;
// The browser lets a page take the whole screen only inside the user's own key press.
window.addEventListener('keydown', (e) => {
  if (e.key === 'f' && !e.repeat && !e.ctrlKey && !e.altKey && !e.metaKey && e.target.tagName !== 'INPUT') fullScreen();
});
$('download').onclick = () => {
  saveBlob(new Blob([flightText()], { type: 'text/plain' }), 'zoomscape-' + stamp() + '.flight.txt');
};
$('share').onclick = async () => {
  const link = await linkFor(flightText());
  Module.zoomscapeState.link = link;
  $('link').value = link;
  $('link').select();
  if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
  Module.zoomscapeNotice('link to the flight so far: ' + link.length + ' characters', false);
};
$('open').onchange = (e) => { if (e.target.files.length > 0) openFile(e.target.files[0]); };
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => {
  e.preventDefault();
  if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
});
window.addEventListener('hashchange', readAddress);
readAddress();
$('zoom').focus();
