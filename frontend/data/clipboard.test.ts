import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyToClipboard } from './clipboard';

function fakeDocument(copyResult: boolean | 'throws') {
	const appended: { value: string; removed: boolean; selection?: [number, number] }[] = [];
	return {
		appended,
		document: {
			body: { appendChild: (field: (typeof appended)[number]) => void appended.push(field) },
			createElement: () => {
				const field = {
					value: '',
					removed: false,
					style: {},
					focus() {},
					setSelectionRange(start: number, end: number) {
						field.selection = [start, end];
					},
					remove() {
						field.removed = true;
					}
				} as (typeof appended)[number] & Record<string, unknown>;
				return field;
			},
			execCommand: () => {
				if (copyResult === 'throws') throw new Error('no copy');
				return copyResult;
			}
		}
	};
}

describe('copyToClipboard', () => {
	afterEach(() => vi.unstubAllGlobals());

	it('uses the asynchronous clipboard when it works', async () => {
		const writeText = vi.fn(async () => {});
		vi.stubGlobal('navigator', { clipboard: { writeText } });
		expect(await copyToClipboard('hola')).toBe(true);
		expect(writeText).toHaveBeenCalledWith('hola');
	});

	it.each([
		[true, true],
		[false, false],
		['throws', false]
	] as const)('falls back to a hidden field whose copy gives %s', async (copyResult, expected) => {
		vi.stubGlobal('navigator', { clipboard: { writeText: async () => Promise.reject(new Error('denied')) } });
		const fake = fakeDocument(copyResult);
		vi.stubGlobal('document', fake.document);
		expect(await copyToClipboard('texto')).toBe(expected);
		expect(fake.appended).toMatchObject([{ value: 'texto', selection: [0, 999999], removed: true }]);
	});

	it('reports false without any clipboard', async () => {
		vi.stubGlobal('navigator', {});
		vi.stubGlobal('document', undefined);
		expect(await copyToClipboard('x')).toBe(false);
	});
});
