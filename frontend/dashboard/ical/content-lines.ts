// Unfolding and content lines of an iCalendar text: one pass, no backtracking.

export interface ContentLine {
	name: string;
	/** One text, or a list for a parameter written with several values (empty without "="). */
	params: ReadonlyMap<string, string | string[]>;
	value: string;
}

// Most lines have no parameters; sharing one empty map keeps large files cheap to hold.
const NO_PARAMS: ReadonlyMap<string, string | string[]> = new Map();

/** Line breaks become LF; a break followed by one blank (a fold) is removed with that blank. */
export function unfold(text: string): string {
	return text.replace(/\r\n?/g, '\n').replace(/\n[ \t]/g, '');
}

/** The same unfolding on bytes, so a fold inside a multi-byte character joins its bytes again. */
export function unfoldBytes(bytes: Uint8Array): Uint8Array {
	const CR = 13;
	const LF = 10;
	const lines = new Uint8Array(bytes.length);
	let length = 0;
	for (let i = 0; i < bytes.length; i++) {
		if (bytes[i] === CR) {
			if (bytes[i + 1] === LF) i++;
			lines[length++] = LF;
		} else {
			lines[length++] = bytes[i];
		}
	}
	const out = new Uint8Array(length);
	let kept = 0;
	for (let i = 0; i < length; i++) {
		if (lines[i] === LF && (lines[i + 1] === 32 || lines[i + 1] === 9) && i + 1 < length) {
			i++;
			continue;
		}
		out[kept++] = lines[i];
	}
	return out.subarray(0, kept);
}

/** Each line of an unfolded text that holds more than blanks. */
export function* contentLineTexts(unfolded: string): Generator<string> {
	let start = 0;
	while (start <= unfolded.length) {
		let end = unfolded.indexOf('\n', start);
		if (end === -1) end = unfolded.length;
		const line = unfolded.slice(start, end);
		if (line.trim() !== '') yield line;
		start = end + 1;
	}
}

function scanTo(line: string, from: number, stops: string): number {
	let i = from;
	while (i < line.length && !stops.includes(line[i])) i++;
	return i;
}

/** Reads one content line; null for a line without a name. */
export function parseContentLine(line: string): ContentLine | null {
	let pos = scanTo(line, 0, ':;');
	const name = line.slice(0, pos).trim().toUpperCase();
	if (name === '') return null;
	let params: Map<string, string | string[]> | undefined;

	while (line[pos] === ';') {
		const nameEnd = scanTo(line, pos + 1, '=;:');
		const paramName = line.slice(pos + 1, nameEnd).trim().toUpperCase();
		pos = nameEnd;
		const values: string[] = [];
		if (line[pos] === '=') {
			pos++;
			for (;;) {
				if (line[pos] === '"') {
					const close = line.indexOf('"', pos + 1);
					const end = close === -1 ? line.length : close;
					values.push(line.slice(pos + 1, end));
					pos = close === -1 ? end : close + 1;
				} else {
					const end = scanTo(line, pos, ',;:');
					values.push(line.slice(pos, end).trim());
					pos = end;
				}
				if (line[pos] !== ',') break;
				pos++;
			}
		}
		if (paramName !== '') (params ??= new Map()).set(paramName, values.length === 1 ? values[0] : values);
	}

	let value = '';
	if (line[pos] === ':') value = line.slice(pos + 1);
	else if (line.indexOf(':', pos) !== -1) value = line.slice(pos);
	return { name, params: params ?? NO_PARAMS, value };
}

/** A parameter value as one text: a list joined with ",", an empty list as "". */
export function flattenParam(value: string | string[]): string {
	return typeof value === 'string' ? value : value.join(',');
}
