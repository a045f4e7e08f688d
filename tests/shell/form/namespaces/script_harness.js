// Runs the host's page script, exactly as generated, against a stand-in for the
// browser's web-message channel, and answers it with a reply statement that the
// host's own code wrote. Usage: node script_harness.js <folder>
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const folder = process.argv[2];
const script = fs.readFileSync(path.join(folder, 'web_api.js'), 'utf8');
const reply = JSON.parse(fs.readFileSync(path.join(folder, 'reply.json'), 'utf8'));

function newPage() {
  const posted = [];
  const listeners = [];
  const page = vm.createContext({ Date, Math, JSON, Promise, Error, String });
  page.window = page;
  page.window.chrome = {
    webview: {
      postMessage: (message) => posted.push(message),
      addEventListener: (name, listener) => listeners.push({ name, listener }),
    },
  };
  vm.runInContext(script, page, { filename: 'web_api.js' });
  // What the browser does when the host posts a text to the page.
  const hostPosts = (data) => {
    for (const { name, listener } of listeners) if (name === 'message') listener({ data });
  };
  return { page, posted, hostPosts };
}

// Any reply statement, as the host writes it, to the request posted last.
function replyToLast(page, posted, argumentsText) {
  const { callbackId } = JSON.parse(posted[posted.length - 1]);
  vm.runInContext(`window.${callbackId}(${argumentsText});`, page);
}

// The host's reply to one request, run in the page as the browser would.
function answer(page, callbackId) {
  vm.runInContext(reply.statement.replace('CALLBACK', callbackId), page);
}

// Another host reply, with the request's callback in place of CALLBACK.
function answer2(page, statement, callbackId) {
  vm.runInContext(statement.replace('CALLBACK', callbackId), page);
}

const tests = {
  'every line ends with CR LF'() {
    assert.ok(script.endsWith('\r\n'));
    assert.equal(script.replace(/\r\n/g, '').search(/[\r\n]/), -1);
  },

  'seventeen namespaces, existing ones kept'() {
    const { page } = newPage();
    const names = ['dialogs', 'files', 'directory', 'shell', 'system', 'window', 'variables', 'registry', 'appMenu',
      'trayMenu', 'app', 'browser', 'events', 'styles', 'clipboard', 'hotkey', 'storage'];
    assert.deepEqual(Object.keys(page.window.web), names);
    for (const name of names) assert.equal(typeof page.window.web[name], 'object');
    const mine = page.window.web.files;
    vm.runInContext(script, page);
    assert.equal(page.window.web.files, mine);
  },

  async 'getTitle posts its request and settles on the host reply'() {
    const { page, posted } = newPage();
    const before = Date.now();
    const title = page.window.web.window.getTitle();
    assert.equal(posted.length, 1);
    assert.equal(typeof posted[0], 'string');
    const message = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(message), ['type', 'callbackId']);
    assert.equal(message.type, 'web.window.getTitle');
    const id = message.callbackId.match(/^webWindowGetTitleCallback_(\d+)_([0-9a-z]{1,9})$/);
    assert.ok(id, message.callbackId);
    assert.ok(Number(id[1]) >= before && Number(id[1]) <= Date.now());
    assert.equal(typeof page.window[message.callbackId], 'function');
    answer(page, message.callbackId);
    assert.equal(await title, reply.title);
    assert.equal(page.window[message.callbackId], undefined);
  },

  async 'two calls, two ids, each settled by its own reply'() {
    const { page, posted } = newPage();
    const first = page.window.web.window.getTitle();
    const second = page.window.web.window.getTitle();
    const ids = posted.map((text) => JSON.parse(text).callbackId);
    assert.notEqual(ids[0], ids[1]);
    let firstDone = false;
    first.then(() => { firstDone = true; });
    answer(page, ids[1]);
    assert.equal(await second, reply.title);
    assert.equal(firstDone, false);
    assert.equal(typeof page.window[ids[0]], 'function');
    answer(page, ids[0]);
    assert.equal(await first, reply.title);
  },

  async 'a multi-select reply gives the paths as the dialog chose them'() {
    const { page, posted } = newPage();
    const chosen = page.window.web.dialogs.openFile({ multiSelect: true });
    answer2(page, reply.multiSelect, JSON.parse(posted[0]).callbackId);
    assert.deepEqual(await chosen, ['C:\\a\\x.txt', "C:\\b\\y's.txt"]);
  },

  async 'names from the disk and the system reach the page as the texts they are'() {
    // A listing as the listing's code writes it, and one of a real folder.
    for (const [statement, names] of [[reply.listing, reply.names], [reply.diskListing, reply.diskNames]]) {
      const { page, posted } = newPage();
      const listed = page.window.web.directory.listFiles({ dirPath: 'x' });
      answer2(page, statement, JSON.parse(posted[0]).callbackId);
      assert.deepEqual([...(await listed)].sort(), [...names].sort());
    }
    {
      const { page, posted } = newPage();
      const chosen = page.window.web.dialogs.openFile({ multiSelect: true });
      answer2(page, reply.multiSelectNames, JSON.parse(posted[0]).callbackId);
      assert.deepEqual([...(await chosen)], reply.names);
    }
    {
      const { page } = newPage();
      const folder = page.window.web.directory.getAppDataDir();
      vm.runInContext(reply.dataFolder, page);
      assert.equal(await folder, reply.names[0] + '\\');
    }
    {
      const { page, posted } = newPage();
      const folder = page.window.web.storage.getDir();
      answer2(page, reply.storageFolder, JSON.parse(posted[0]).callbackId);
      assert.equal(await folder, reply.names[0] + '\\storage\\');
    }
  },

  async 'a name with half a surrogate pair reaches the page and goes back to the host as it was'() {
    const name = 'C:\\share\\lone\uD800.txt';
    {
      const { page, posted } = newPage();
      const listed = page.window.web.directory.listFiles({ dirPath: 'x' });
      answer2(page, reply.loneListing, JSON.parse(posted[0]).callbackId);
      assert.deepEqual([...(await listed)], [name]);
    }
    const { page, posted } = newPage();
    const read = page.window.web.files.readTextFile({ filePath: name });
    const id = JSON.parse(posted[0]).callbackId;
    assert.equal(posted[0], reply.loneRequest.replace('CALLBACK', id));
    assert.match(reply.loneRead, /File not found: C:\\\\share\\\\lone\\uD800\.txt/);
    answer2(page, reply.loneRead, id);
    assert.equal(await read, '');
  },

  async 'dialogs send their defaults and settle unreadable replies as a cancel'() {
    const { page, posted } = newPage();
    const message = page.window.web.dialogs.message();
    const prompt = page.window.web.dialogs.prompt();
    const open = page.window.web.dialogs.openFile({ multiSelect: true });
    const [m, p, o] = posted.map((text) => JSON.parse(text));
    assert.deepEqual(Object.keys(m), ['type', 'callbackId', 'title', 'heading', 'content', 'icon', 'buttons',
      'defaultButton', 'checkbox', 'footer', 'customButtons']);
    assert.equal(m.icon, 'none');
    assert.equal(m.buttons, 'ok');
    assert.equal(m.customButtons, '');
    assert.equal(p.caption, 'Prompt');
    assert.equal(p.buttons, 'okcancel');
    assert.equal(p.password, false);
    assert.equal(o.title, 'Open File');
    assert.equal(o.fileTypes, 'All Files|*.*');
    page.window[m.callbackId]('not JSON');
    page.window[p.callbackId]('');
    page.window[o.callbackId]('');
    assert.deepEqual({ ...(await message) }, { button: 'cancel', checked: false });
    assert.deepEqual({ ...(await prompt) }, { button: 'cancel', value: '' });
    assert.deepEqual([...(await open)], []);
  },

  async 'overlapping folder queries each settle, the oldest first'() {
    const { page, posted } = newPage();
    const first = page.window.web.directory.getTempDir();
    const second = page.window.web.directory.getTempDir();
    assert.deepEqual(posted, ['web.directory.getTempDir', 'web.directory.getTempDir']);
    vm.runInContext(reply.tempFolder, page);
    vm.runInContext('window.webDirectoryGetTempDirCallback(null);', page);
    const folder = await first;
    assert.ok(folder.endsWith('\\'), folder);
    await assert.rejects(second, { message: 'Failed to get temporary directory' });
    assert.equal(page.window.webDirectoryGetTempDirCallback, undefined);
  },

  async 'a batch passes progress on and removes both globals'() {
    const { page, posted } = newPage();
    const seen = [];
    const batch = page.window.web.files.downloadBatch({
      downloads: [{ url: 'http://x/a', filePath: 'a' }],
      onProgress: (completed, total, current) => seen.push([completed, total, current.filename, current.success]),
    });
    const request = JSON.parse(posted[0]);
    assert.equal(request.progressCallbackId, request.callbackId + '_progress');
    assert.equal(request.parallel, 3);
    assert.equal(request.timeout, 30000);
    vm.runInContext(`if (window.${request.progressCallbackId}) window.${request.progressCallbackId}(1, 1, {filename: "a", success: true});`, page);
    vm.runInContext(`window.${request.callbackId}([{"success":true,"filePath":"a","size":1,"contentType":""}]);`, page);
    assert.equal((await batch).length, 1);
    assert.deepEqual(seen, [[1, 1, 'a', true]]);
    assert.equal(page.window[request.progressCallbackId], undefined);
    assert.equal(page.window[request.callbackId], undefined);
  },

  'window and app functions post their type under their own callback prefix'() {
    const calls = [
      ['window', 'getTitle', 'webWindowGetTitleCallback_'], ['window', 'setTitle', 'webWindowSetTitleCallback_', {}],
      ['window', 'getSize', 'webWindowGetSizeCallback_'], ['window', 'setSize', 'webWindowSetSizeCallback_', {}],
      ['window', 'getState', 'webWindowGetStateCallback_'], ['window', 'setState', 'webWindowSetStateCallback_', {}],
      ['window', 'getBorder', 'webWindowGetBorderCallback_'],
      ['window', 'setBorder', 'webWindowSetBorderCallback_', {}],
      ['window', 'getRoundedCorners', 'webWindowGetRoundedCornersCallback_'],
      ['window', 'setRoundedCorners', 'webWindowSetRoundedCornersCallback_', {}],
      ['app', 'getCmdArgs', 'webAppGetCmdArgsCallback_'], ['app', 'isPortable', 'webAppIsPortableCallback_'],
      ['app', 'showAbout', 'webAppShowAboutCallback_'], ['app', 'windowMaximize', 'webAppWindowMaximizeCallback_'],
      ['app', 'windowMinimize', 'webAppWindowMinimizeCallback_'],
      ['app', 'windowRestore', 'webAppWindowRestoreCallback_'],
      ['app', 'enterFullScreen', 'webAppEnterFullScreenCallback_'],
      ['app', 'exitFullScreen', 'webAppExitFullScreenCallback_'],
      ['app', 'isFullScreen', 'webAppIsFullScreenCallback_'], ['app', 'aboutInfo', 'webAppAboutInfoCallback_'],
      ['app', 'setMinimizeToTray', 'webAppSetMinimizeToTrayCallback_', true],
    ];
    for (const [space, name, prefix, argument] of calls) {
      const { page, posted } = newPage();
      page.window.web[space][name](argument);
      assert.equal(posted.length, 1, name);
      const message = JSON.parse(posted[0]);
      assert.equal(message.type, `web.${space}.${name}`);
      assert.ok(message.callbackId.startsWith(prefix), message.callbackId);
      assert.equal(typeof page.window[message.callbackId], 'function', name);
    }
  },

  'window setters send the default for every missing or falsy option'() {
    const sent = (name, options) => {
      const { page, posted } = newPage();
      page.window.web.window[name](options);
      const message = JSON.parse(posted[0]);
      delete message.type;
      delete message.callbackId;
      return message;
    };
    assert.deepEqual(sent('setSize', { width: 1024 }), { top: 0, left: 0, width: 1024, height: 600 });
    assert.deepEqual(sent('setSize', { width: 0, height: 0, top: 5, left: -7 }),
      { top: 5, left: -7, width: 800, height: 600 });
    assert.deepEqual(sent('setTitle', {}), { title: '' });
    assert.deepEqual(sent('setTitle', { title: 'A "b"' }), { title: 'A "b"' });
    assert.deepEqual(sent('setState', { state: '' }), { state: 'normal' });
    assert.deepEqual(sent('setBorder', {}), { border: 'sizeable' });
    assert.deepEqual(sent('setRoundedCorners', {}), { corners: 'off' });
    assert.deepEqual(sent('setRoundedCorners', { corners: 'small' }), { corners: 'small' });
  },

  async 'a window setter without options rejects before posting'() {
    const { page, posted } = newPage();
    // The error comes from the page's own realm, so it is known by its name.
    const typeError = (error) => error.name === 'TypeError';
    await assert.rejects(page.window.web.window.setSize(), typeError);
    await assert.rejects(page.window.web.window.setTitle(), typeError);
    assert.equal(posted.length, 0);
  },

  'setMinimizeToTray sends true only for the Boolean true'() {
    for (const [argument, expected] of [[true, true], ['yes', false], [1, false], [undefined, false], [false, false]]) {
      const { page, posted } = newPage();
      page.window.web.app.setMinimizeToTray(argument);
      assert.equal(JSON.parse(posted[0]).enable, expected, String(argument));
    }
  },

  async 'getCmdArgs splits the reply at every bar; nothing gives no arguments'() {
    const cases = [['C:\\app\\a.exe|x|y', ['C:\\app\\a.exe', 'x', 'y']], ['C:\\a.exe', ['C:\\a.exe']],
      ['a||b', ['a', '', 'b']], ['', []], [undefined, []]];
    for (const [reply, expected] of cases) {
      const { page, posted } = newPage();
      const args = page.window.web.app.getCmdArgs();
      page.window[JSON.parse(posted[0]).callbackId](reply);
      assert.deepEqual(Array.from(await args), expected);
    }
  },

  async 'close posts the plain command and resolves at once'() {
    const { page, posted } = newPage();
    assert.equal(await page.window.web.app.close(), true);
    assert.deepEqual(posted, ['web.app.close']);
  },

  'setMinimizeToTray stands after the other app functions'() {
    assert.ok(script.indexOf('window.web.app.setMinimizeToTray') > script.indexOf('window.web.app.aboutInfo'));
    assert.ok(script.indexOf('window.web.app.close') < script.indexOf('window.web.app.getCmdArgs'));
    assert.ok(script.indexOf('window.web.app.setMinimizeToTray') > script.lastIndexOf('window.web.browser.'));
  },

  async 'system section: messages and settlements'() {
    const { page, posted } = newPage();
    const web = page.window.web;
    const last = () => JSON.parse(posted[posted.length - 1]);
    const settle = (...args) => page.window[last().callbackId](...args);

    const output = web.shell.command({ command: 'echo hi' });
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId', 'command', 'workingDir', 'showWindow', 'windowBehavior']);
    assert.equal(last().type, 'web.shell.command');
    assert.match(last().callbackId, /^webShellCommandCallback_\d+_[0-9a-z]{1,9}$/);
    assert.deepEqual([last().command, last().workingDir, last().showWindow, last().windowBehavior], ['echo hi', '', false, 3]);
    settle(null, 'Missing command parameter');
    assert.equal(await output, null);
    web.shell.command({ command: 'x', showWindow: true, windowBehavior: 0 });
    assert.deepEqual([last().showWindow, last().windowBehavior], [true, 0]);

    web.shell.execute({ filePath: 'a.txt' });
    assert.deepEqual(last(), { type: 'web.shell.execute', callbackId: last().callbackId, filePath: 'a.txt', arguments: '', workingDir: '' });
    web.shell.showInExplorer({ filePath: 'C:\\x' });
    assert.equal(last().filePath, 'C:\\x');

    for (const argument of ['abc', { text: 'abc' }]) {
      const written = web.clipboard.writeText(argument);
      assert.equal(last().type, 'web.clipboard.writeText');
      assert.equal(last().text, 'abc');
      settle(true, null);
      assert.equal(await written, true);
    }
    const refused = web.clipboard.writeText({});
    assert.equal(last().text, '');
    settle(false, 'Invalid NUL character in text');
    await assert.rejects(refused, { message: 'Invalid NUL character in text' });
    const read = web.clipboard.readText();
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId']);
    settle('a\nb', null);
    assert.equal(await read, 'a\nb');

    const shown = web.system.notification({ name: 'n', title: 't', message: 'm' });
    assert.deepEqual([last().name, last().title, last().body], ['n', 't', 'm']);
    settle(true, true);
    assert.equal(await shown, true);

    const info = web.system.getSysInfo();
    assert.match(last().callbackId, /^webSystemGetSysInfoCallback_/);
    settle({ uniqueSystemId: 'x' });
    assert.equal((await info).uniqueSystemId, 'x');
    const failed = web.system.getSysInfo();
    settle(null);
    await assert.rejects(failed, { message: 'Failed to retrieve system information' });

    const opened = web.system.openUrl();
    assert.equal(last().url, '');
    settle(false);
    assert.equal(await opened, false);
    assert.equal(web.events.onNotificationClick, null);
  },

  async 'browser functions: members as given, undefined ones left out'() {
    const { page, posted } = newPage();
    const web = page.window.web;
    const last = () => JSON.parse(posted[posted.length - 1]);
    const navigated = web.browser.navigate();
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId']);
    assert.match(last().callbackId, /^webBrowserNavigateCallback_/);
    page.window[last().callbackId](false);
    assert.equal(await navigated, false);
    web.browser.setZoom(1.5);
    assert.equal(last().zoomFactor, 1.5);
    web.browser.setUserAgent('Agent "7"');
    assert.equal(last().userAgent, 'Agent "7"');
    for (const name of ['back', 'forward', 'home', 'reload', 'reloadNoCache', 'getCurrentUrl', 'getPageTitle',
      'canGoBack', 'canGoForward', 'stop', 'getUserAgent', 'getZoom', 'print']) {
      web.browser[name]();
      assert.equal(last().type, `web.browser.${name}`);
    }
    assert.equal(web.events.onCloseQuery, null);
  },

  'a close question from the host: the page hook, else the window closes'() {
    const { page, posted, hostPosts } = newPage();
    hostPosts('web.events.closeQuery');
    assert.deepEqual(posted, ['web.app.close']);
    let asked = 0;
    page.window.web.events.onCloseQuery = () => { asked += 1; };
    hostPosts('web.events.closeQuery');
    hostPosts('something else');
    assert.equal(asked, 1);
    assert.equal(posted.length, 1);
  },

  async 'storage: options default to {}, a null value is sent as "null", failures reject'() {
    const { page, posted } = newPage();
    const set = page.window.web.storage.set({ key: 'k', value: null });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'key', 'value']);
    assert.equal(request.type, 'web.storage.set');
    assert.match(request.callbackId, /^webStorageSetCallback_\d+_[0-9a-z]{1,9}$/);
    assert.equal(request.value, 'null');
    vm.runInContext(`window.${request.callbackId}(true, "");`, page);
    assert.equal(await set, true);
    page.window.web.storage.get();
    assert.deepEqual(JSON.parse(posted[1]), { type: 'web.storage.get', callbackId: JSON.parse(posted[1]).callbackId, key: '' });
    const values = [[0, '0'], [false, 'false'], [undefined, '']];
    for (const [value, sent] of values) {
      page.window.web.storage.set({ key: 'k', value });
      assert.equal(JSON.parse(posted[posted.length - 1]).value, sent);
    }
    const refused = page.window.web.storage.set({ key: '' });
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "Key cannot be empty");`, page);
    await assert.rejects(refused, { message: 'Key cannot be empty' });
    const write = page.window.web.storage.writeFile({ name: 'a' });
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "");`, page);
    await assert.rejects(write, { message: 'Write failed' });
    const keys = page.window.web.storage.keys();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(["b","a"]);`, page);
    assert.deepEqual(JSON.parse(JSON.stringify(await keys)), ['b', 'a']);
  },

  async 'variables: 0 and false are sent as text, the list parses'() {
    const { page, posted } = newPage();
    for (const [value, sent] of [[0, '0'], [false, 'false'], [null, ''], [undefined, ''], ['x', 'x']]) {
      page.window.web.variables.setVar('n', value);
      const request = JSON.parse(posted[posted.length - 1]);
      assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'varName', 'varValue']);
      assert.equal(request.varValue, sent);
    }
    const refused = page.window.web.variables.setVar('', 'v');
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "Missing required parameters");`, page);
    await assert.rejects(refused, { message: 'Missing required parameters' });
    const all = page.window.web.variables.getAllVars();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}("[{\\"key\\":\\"a\\",\\"value\\":\\"1\\"}]");`, page);
    assert.deepEqual(await all, [{ key: 'a', value: '1' }]);
    const broken = page.window.web.variables.getAllVars();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}("[");`, page);
    await assert.rejects(broken, /^Error: Failed to parse variables JSON: /);
  },

  async 'registry: wire names, text values, resolves with the second argument'() {
    const { page, posted } = newPage();
    const write = page.window.web.registry.writeValue({ keyPath: 'Software\\X', valueName: 'n', value: 0 });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(request, {
      type: 'web.registry.writeValue', callbackId: request.callbackId, rootKey: 'HKEY_CURRENT_USER',
      key: 'Software\\X', name: 'n', value: '0', valueType: 'string',
    });
    vm.runInContext(`window.${request.callbackId}(false, "Registry value name is required");`, page);
    assert.equal(await write, 'Registry value name is required');
    page.window.web.registry.writeValue({ keyPath: 'K', valueName: 'n', value: false });
    assert.equal(JSON.parse(posted[1]).value, 'false');
    const exists = page.window.web.registry.keyExists({ keyPath: 'K' });
    assert.deepEqual(Object.keys(JSON.parse(posted[2])), ['type', 'callbackId', 'rootKey', 'key']);
    vm.runInContext(`window.${JSON.parse(posted[2]).callbackId}(true, true);`, page);
    assert.equal(await exists, true);
  },

  async 'hotkey: register without options rejects and posts nothing'() {
    const { page, posted } = newPage();
    await assert.rejects(page.window.web.hotkey.register());
    assert.equal(posted.length, 0);
    const registered = page.window.web.hotkey.register({ id: 1, key: 'f5', modifiers: 'Ctrl+Shift' });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(request, {
      type: 'web.hotkey.register', callbackId: request.callbackId, id: 1, key: 'f5', modifiers: 'Ctrl+Shift',
      passthrough: false,
    });
    vm.runInContext(`window.${request.callbackId}(false, "Key is required");`, page);
    assert.equal(await registered, false);
    assert.equal(page.window.web.events.onHotkey, null);
  },

  async 'styles: the argument is sent unchanged and the reply is the value'() {
    const { page, posted } = newPage();
    const set = page.window.web.styles.setStyle('amber dusk');
    const request = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'styleName']);
    assert.equal(request.styleName, 'amber dusk');
    vm.runInContext(`window.${request.callbackId}("amber dusk");`, page);
    assert.equal(await set, 'amber dusk');
  },

  async 'without the message channel the promise rejects'() {
    const { page } = newPage();
    delete page.window.chrome;
    await assert.rejects(page.window.web.window.getTitle());
  },

  async 'browser functions: type, callback prefix, the one member and the reply value'() {
    const cases = [
      ['navigate', ['https://a.example/"q"'], { url: 'https://a.example/"q"' }, 'true', true],
      ['navigate', [], {}, 'false', false],
      ['back', [], {}, 'true', true],
      ['forward', [], {}, 'true', true],
      ['home', [], {}, 'false', false],
      ['reload', [], {}, 'true', true],
      ['reloadNoCache', [], {}, 'true', true],
      ['getCurrentUrl', [], {}, '"https://x.example/?q=1"', 'https://x.example/?q=1'],
      ['getPageTitle', [], {}, '""', ''],
      ['canGoBack', [], {}, 'true', true],
      ['canGoForward', [], {}, 'false', false],
      ['stop', [], {}, 'true', true],
      ['getUserAgent', [], {}, 'null', null],
      ['setUserAgent', ['Agent/1.0'], { userAgent: 'Agent/1.0' }, 'true', true],
      ['getZoom', [], {}, '"1.5"', '1.5'],
      ['setZoom', [1.5], { zoomFactor: 1.5 }, 'true', true],
      ['setZoom', ['abc'], { zoomFactor: 'abc' }, 'false', false],
      ['print', [], {}, 'true', true],
    ];
    for (const [name, args, members, replyText, settled] of cases) {
      const { page, posted } = newPage();
      const promise = page.window.web.browser[name](...args);
      const message = JSON.parse(posted[0]);
      const prefix = 'webBrowser' + name[0].toUpperCase() + name.slice(1) + 'Callback_';
      assert.ok(message.callbackId.startsWith(prefix), `${name}: ${message.callbackId}`);
      assert.deepEqual(message, { type: `web.browser.${name}`, callbackId: message.callbackId, ...members }, name);
      replyToLast(page, posted, replyText);
      assert.equal(await promise, settled, name);
    }
  },

  async 'menus: items as given, create settles on its flag, update on the first value'() {
    for (const [space, failed] of [['appMenu', 'Failed to create menu'], ['trayMenu', 'Failed to create tray menu']]) {
      const prefix = 'web' + space[0].toUpperCase() + space.slice(1);
      const { page, posted } = newPage();
      const created = page.window.web[space].createMenu({ items: '[{"id":1,"caption":"A"}]' });
      const message = JSON.parse(posted[0]);
      assert.ok(message.callbackId.startsWith(prefix + 'CreateMenuCallback_'), message.callbackId);
      assert.deepEqual(message, { type: `web.${space}.createMenu`, callbackId: message.callbackId,
        items: '[{"id":1,"caption":"A"}]' });
      replyToLast(page, posted, 'true, "Done"');
      assert.equal(await created, 'Done');

      const refused = page.window.web[space].createMenu({ items: 'x' });
      replyToLast(page, posted, 'false, "Invalid class typecast"');
      await assert.rejects(refused, { message: 'Invalid class typecast' });
      const silent = page.window.web[space].createMenu({});
      assert.equal('items' in JSON.parse(posted[posted.length - 1]), false);
      replyToLast(page, posted, 'false, ""');
      await assert.rejects(silent, { message: failed });

      const updated = page.window.web[space].updateMenu({});
      const update = JSON.parse(posted[posted.length - 1]);
      assert.ok(update.callbackId.startsWith(prefix + 'UpdateMenuCallback_'), update.callbackId);
      assert.deepEqual(update.items, []);
      replyToLast(page, posted, 'false, "The member \\"items\\" is not a text"');
      assert.equal(await updated, false);
    }
    const { page } = newPage();
    for (const hook of ['onAppMenuItemClick', 'onTrayMenuItemClick', 'onFileDrop', 'onCloseQuery'])
      assert.equal(page.window.web.events[hook], null, hook);
  },

  'close query from the host: the page hook, else the app closes'() {
    const { page, posted, hostPosts } = newPage();
    assert.equal(page.window.web.events.onCloseQuery, null);
    hostPosts('something else');
    assert.equal(posted.length, 0);
    hostPosts('web.events.closeQuery');
    assert.deepEqual(posted, ['web.app.close']);
    let asked = 0;
    page.window.web.events.onCloseQuery = () => { asked += 1; };
    hostPosts('web.events.closeQuery');
    assert.equal(asked, 1);
    assert.equal(posted.length, 1);
  },
};

// A test whose promise never settles would end Node quietly, as if all had passed.
let running = null;
process.on('beforeExit', () => {
  if (running === null) return;
  console.log(`FAIL ${running}: it never settled`);
  process.exit(1);
});

(async () => {
  let failed = 0;
  for (const [name, test] of Object.entries(tests)) {
    running = name;
    try {
      await test();
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
  running = null;
  process.exit(failed ? 1 : 0);
})();
