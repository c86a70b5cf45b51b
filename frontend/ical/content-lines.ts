// Unfolding and content lines of an iCalendar text: one pass, no backtracking.

export interface ContentLine {
	name: string;
	/** One text, or a list for a parameter written with several values (empty without "="). */
	params: ReadonlyMap<string, string | string[]>;
	value: string;
}

// Most lines have no parameters; sharing one empty map keeps large files cheap to hold.
const NO_PARAMS: ReadonlyMap<string, string | string[]> = new Map();

/** CRLF and lone CR line breaks become LF. */
const withLineFeeds = (text: string) => text.replace(/\r\n?/g, '\n');

/** Line breaks become LF; a break followed by one blank (a fold) is removed with that blank. */
export function unfold(text: string): string {
	return withLineFeeds(text).replace(/\n[ \t]/g, '');
}

const CR = 13;
const LF = 10;
const SPACE = 32;
const TAB = 9;

/**
 * The bytes without their folds, so a fold inside a multi-byte character joins its bytes again;
 * every other line break stays as written. Only the runs between folds are copied, and a file
 * with none is handed back as it is (a copy per line cost the reader a tenth of its time).
 */
function removeFolds(bytes: Uint8Array): Uint8Array {
	let out: Uint8Array | null = null;
	let kept = 0;
	let copied = 0;
	let nextCr = bytes.indexOf(CR);
	let nextLf = bytes.indexOf(LF);
	while (nextCr !== -1 || nextLf !== -1) {
		const lineBreak = nextCr === -1 ? nextLf : nextLf === -1 ? nextCr : Math.min(nextCr, nextLf);
		let after = lineBreak + 1;
		if (bytes[lineBreak] === CR && bytes[after] === LF) after++;
		// A break followed by one blank is a fold: both go.
		if (bytes[after] === SPACE || bytes[after] === TAB) {
			out ??= new Uint8Array(bytes.length);
			out.set(bytes.subarray(copied, lineBreak), kept);
			kept += lineBreak - copied;
			copied = after + 1;
			// Lone CRs before the fold and an LF after it are as many breaks, not a CRLF: written as LFs.
			if (bytes[copied] === LF) for (let i = kept - 1; i >= 0 && out[i] === CR; i--) out[i] = LF;
		}
		if (nextCr !== -1 && nextCr < after) nextCr = bytes.indexOf(CR, after);
		if (nextLf !== -1 && nextLf < after) nextLf = bytes.indexOf(LF, after);
	}
	if (out === null) return bytes;
	out.set(bytes.subarray(copied), kept);
	return out.subarray(0, kept + bytes.length - copied);
}

/** A file's bytes as `unfold` gives its text: folds come out before decoding, since one may split a character. */
export function unfoldedText(bytes: Uint8Array): string {
	return withLineFeeds(new TextDecoder('utf-8').decode(removeFolds(bytes)));
}

/** Whether a line holds more than blanks; most lines start with a letter, which settles it. */
function hasContent(line: string): boolean {
	const first = line.charCodeAt(0);
	return (first > SPACE && first < 127) || line.trim() !== '';
}

/** Each line of an unfolded text that holds more than blanks, in order. */
export function contentLineTexts(unfolded: string): string[] {
	const lines: string[] = [];
	let start = 0;
	while (start <= unfolded.length) {
		let end = unfolded.indexOf('\n', start);
		if (end === -1) end = unfolded.length;
		const line = unfolded.slice(start, end);
		if (hasContent(line)) lines.push(line);
		start = end + 1;
	}
	return lines;
}

const COLON = 58;
const SEMICOLON = 59;
const EQUALS = 61;
const COMMA = 44;

/** The position of the first of up to three characters (by code) from `from`, or the line's end. */
function scanTo(line: string, from: number, a: number, b: number, c: number): number {
	let i = from;
	for (; i < line.length; i++) {
		const code = line.charCodeAt(i);
		if (code === a || code === b || code === c) break;
	}
	return i;
}

/** Reads one content line; null for a line without a name. */
export function parseContentLine(line: string): ContentLine | null {
	let pos = scanTo(line, 0, COLON, SEMICOLON, SEMICOLON);
	const name = line.slice(0, pos).trim().toUpperCase();
	if (name === '') return null;
	let params: Map<string, string | string[]> | undefined;

	while (line[pos] === ';') {
		const nameEnd = scanTo(line, pos + 1, EQUALS, SEMICOLON, COLON);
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
					const end = scanTo(line, pos, COMMA, SEMICOLON, COLON);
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
