// Records hold local days as "YYYY-MM-DD" texts and times of day as "HH:MM" texts.
import { format } from 'date-fns';

export function dateText(date: Date): string {
	return format(date, 'yyyy-MM-dd');
}

/** Minutes since midnight of an "HH:MM" text; null when absent, empty or unreadable. */
export function minutesOf(time: string | undefined): number | null {
	const match = /^(\d{1,2}):(\d{2})/.exec(time ?? '');
	return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}
