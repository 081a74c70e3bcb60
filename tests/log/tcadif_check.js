'use strict';
// Reads an ADIF file with the independent parser tcadif and prints its header
// fields and records as JSON; exits non-zero when tcadif rejects the file.
const fs = require('fs');
const { ADIF } = require('tcadif');
const Field = require('tcadif/lib/Field');

try {
    const text = fs.readFileSync(process.argv[2], 'utf8');
    // ADIF.parse drops the header it has read, so walk the header fields here.
    const header = {};
    let rest = text;
    for (;;) {
        const f = Field.parse(rest);
        if (f === null || f.fieldName === 'EOH') break;
        header[f.fieldName] = f.data;
        rest = rest.slice(f.bytesConsumed);
    }
    const adif = ADIF.parse(text);
    process.stdout.write(JSON.stringify({ header, qsos: adif.toObject().qsos }));
} catch (e) {
    process.stderr.write(`tcadif: ${e.message}\n`);
    process.exit(1);
}
